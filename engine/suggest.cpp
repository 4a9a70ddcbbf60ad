/*
 * Measures how many edits separate a given text from each known name and offers the nearest, as a
 * pointer or as the tail of a message.
 */
#include "suggest.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

char folded(char c)
{
    // The cast matters: std::tolower is undefined for a negative char other than EOF.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Levenshtein distance without regard to letter case.
size_t editDistance(std::string_view a, std::string_view b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // One row serves the whole table, so the entry about to be overwritten is kept as the
            // next column's diagonal.
            size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

const std::string *closestName(std::string_view given, const std::vector<std::string> &candidates)
{
    const std::string *best = nullptr;
    // One above the largest distance accepted: 2 for up to 8 letters, 4 for 12. On a tie the
    // earlier candidate stays.
    size_t bestDistance = std::max<size_t>(2, given.size() / 3) + 1;
    for (const std::string &candidate : candidates) {
        size_t distance = editDistance(given, candidate);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &candidate;
        }
    }
    return best;
}

std::string didYouMean(std::string_view given, const std::vector<std::string> &candidates)
{
    const std::string *best = closestName(given, candidates);
    return best ? ": did you mean " + *best + "?" : std::string();
}

}  // namespace engine
