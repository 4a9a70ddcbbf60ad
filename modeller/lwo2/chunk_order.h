// One order for the chunks a file lists after each POLS (the PTAGs by tag type, the VMADs of a
// layer by map), that keeps the order they have after every POLS. Reading our own output back then
// gives the order it was written in, so that writing it again gives the same bytes. Where two
// lists disagree, the earlier appearance goes first.
#pragma once

#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace modeller {

class ChunkOrder {
public:
    // The chunks after the next POLS follow.
    void startList() { previous_ = kNoNode; }

    // Notes that the chunk of this key comes next in the current list; its number, by first appearance.
    uint32_t add(uint64_t key)
    {
        auto [found, added] = nodes_.try_emplace(key, static_cast<uint32_t>(after_.size()));
        if (added) after_.emplace_back();
        uint32_t node = found->second;
        if (previous_ != kNoNode && previous_ != node && edges_.insert(uint64_t(previous_) << 32 | node).second)
            after_[previous_].push_back(node);
        previous_ = node;
        return node;
    }

    size_t size() const { return after_.size(); }

    // The numbers in the order found.
    std::vector<uint32_t> order() const
    {
        const uint32_t count = static_cast<uint32_t>(after_.size());
        std::vector<uint32_t> before(count, 0), order;
        for (const std::vector<uint32_t> &next : after_)
            for (uint32_t node : next)
                ++before[node];
        std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<>> ready;
        for (uint32_t node = 0; node < count; ++node)
            if (before[node] == 0) ready.push(node);
        std::vector<uint8_t> placed(count, 0);
        uint32_t earliest = 0;  // where to look for a node that breaks a cycle
        while (order.size() < count) {
            if (ready.empty()) {
                while (placed[earliest])
                    ++earliest;
                before[earliest] = 0;
                ready.push(earliest);
            }
            uint32_t node = ready.top();
            ready.pop();
            if (placed[node]) continue;
            placed[node] = 1;
            order.push_back(node);
            for (uint32_t next : after_[node])
                if (!placed[next] && before[next] > 0 && --before[next] == 0) ready.push(next);
        }
        return order;
    }

private:
    static constexpr uint32_t kNoNode = UINT32_MAX;
    std::unordered_map<uint64_t, uint32_t> nodes_;
    std::vector<std::vector<uint32_t>> after_;
    std::unordered_set<uint64_t> edges_;
    uint32_t previous_ = kNoNode;
};

}  // namespace modeller
