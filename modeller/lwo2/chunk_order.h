// One order for the chunks a file lists after each POLS (the PTAGs by tag type, the VMADs of a
// layer by map), that keeps the order they have after every POLS. Reading our own output back then
// gives the order it was written in, so that writing it again gives the same bytes. Where two
// lists disagree, the earlier appearance goes first. Each chunk adds at most its number and one
// step from the chunk before it, a few words, so a file of many chunks costs in proportion.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

namespace modeller {

class ChunkOrder {
public:
    // The chunks after the next POLS follow.
    void startList() { previous_ = kNoNode; }

    // Notes that the chunk of this key comes next in the current list; its number, by first appearance.
    uint32_t add(uint64_t key)
    {
        const uint32_t node = nodes_.try_emplace(key, static_cast<uint32_t>(nodes_.size())).first->second;
        if (previous_ != kNoNode && previous_ != node && (edges_.empty() || edges_.back() != edge(previous_, node)))
            edges_.push_back(edge(previous_, node));
        previous_ = node;
        return node;
    }

    size_t size() const { return nodes_.size(); }

    // The numbers in the order found.
    std::vector<uint32_t> order() const
    {
        const uint32_t count = static_cast<uint32_t>(nodes_.size());
        // each step once, by the node it leaves, so that a node's steps are the run from first[node]
        std::vector<uint64_t> steps = edges_;
        std::sort(steps.begin(), steps.end());
        steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
        std::vector<size_t> first(size_t(count) + 1, 0);
        std::vector<uint32_t> before(count, 0), order;
        for (uint64_t step : steps) {
            ++first[(step >> 32) + 1];
            ++before[uint32_t(step)];
        }
        for (uint32_t node = 0; node < count; ++node)
            first[node + 1] += first[node];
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
            for (size_t at = first[node]; at < first[node + 1]; ++at) {
                const uint32_t next = uint32_t(steps[at]);
                if (!placed[next] && before[next] > 0 && --before[next] == 0) ready.push(next);
            }
        }
        return order;
    }

private:
    static constexpr uint32_t kNoNode = UINT32_MAX;
    static uint64_t edge(uint32_t from, uint32_t to) { return uint64_t(from) << 32 | to; }
    std::unordered_map<uint64_t, uint32_t> nodes_;
    std::vector<uint64_t> edges_;  // a step from one node to the next in a list, as often as lists make it
    uint32_t previous_ = kNoNode;
};

}  // namespace modeller
