// The word search on any bytes: the first line is the query, every further
// line a name (names of damaged or foreign item databases, pasted queries).
// The ranked list holds each matching name once and nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/logs/itemsearch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t firstEnd = input.find('\n');
    const SearchQuery query = SearchQueryParse(input.substr(0, firstEnd));
    std::vector<std::string_view> names;
    std::vector<uint16_t> uses;
    for (size_t at = firstEnd == std::string_view::npos ? size : firstEnd + 1; at < size;) {
        size_t end = input.find('\n', at);
        if (end == std::string_view::npos) end = size;
        names.push_back(input.substr(at, end - at));
        uses.push_back(uint16_t(names.size() % 5 == 0 ? names.size() : 0));
        at = end + 1;
    }
    const std::vector<size_t> order = SearchRankNames(query, names, uses);
    std::vector<bool> listed(names.size(), false);
    for (size_t i : order) {
        if (i >= names.size() || listed[i]) std::abort();
        listed[i] = true;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        SearchRank rank;
        if (SearchNameMatch(query, names[i], uses[i], &rank) != listed[i]) std::abort();
    }
    // Each name ranks no lower than the one after it.
    for (size_t k = 1; k < order.size(); ++k) {
        SearchRank a, b;
        SearchNameMatch(query, names[order[k - 1]], uses[order[k - 1]], &a);
        SearchNameMatch(query, names[order[k]], uses[order[k]], &b);
        if (a.usesClass < b.usesClass) std::abort();
    }
    return 0;
}
