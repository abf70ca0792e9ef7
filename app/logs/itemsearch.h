// Word search over item names: a query is split into words, and a name
// matches when every word occurs in it, in any order, without regard to case
// or accents (Windows-1252). Matches are ranked so that the row a person most
// likely means comes first. Knows nothing of forms or databases: the picker
// hands it names and how often each item was logged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// A query is read up to this many bytes and this many words; the rest is
// left out (the search field holds far less).
constexpr size_t kSearchMaxQueryBytes = 120;
constexpr size_t kSearchMaxWords = 12;

struct SearchQuery {
    std::vector<std::string> words;   // folded, in the order typed
    bool empty() const { return words.empty(); }
};

// How well a matching name answers a query; see SearchRankBefore.
struct SearchRank {
    uint8_t usesClass = 0;    // 0 never logged, else 1 + log2(times logged)
    uint16_t quality = 0;     // per query word: 3 a whole word, 2 a word's start, 1 inside a word
    uint16_t position = 0;    // sum of the indexes of the name words matched
    uint16_t leadExtra = 0;   // words of the name's leading part that no query word matched
    bool brand = false;       // a word no query word matched is written in capitals only
    int32_t typical = 0;      // how ordinary the unmatched words are among equal matches (SearchRankNames)
    uint16_t extra = 0;       // words of the whole name that no query word matched
    uint16_t uses = 0;        // times logged
    uint16_t length = 0;      // bytes of the name
};

// The query's words: split at spaces, punctuation and every byte that is not
// a letter or digit; letters folded to lower case without accents ("Crème"
// gives "creme", "Æ" gives "ae"). A query of only spaces or punctuation has
// no words.
SearchQuery SearchQueryParse(std::string_view text);

// True when every query word occurs in the name (folded the same way); then
// *rank, when given, describes the match, with `uses` the times the item was
// logged. A query without words matches nothing.
bool SearchNameMatch(const SearchQuery& query, std::string_view name, uint16_t uses, SearchRank* rank);

// True when a ranks above b: logged more often (by classes of doubling),
// then better word matches, matches in earlier words, fewer words of the
// leading part not asked for, no unasked word in capitals only (a brand),
// more typical unasked words, fewer words in all not asked for, logged more
// often, shorter names. Equal ranks keep their order.
bool SearchRankBefore(const SearchRank& a, const SearchRank& b);

// The indexes of the names that match, best first; ties keep the order of
// `names`. `uses` (when not empty) gives the times each was logged. Among
// names equal in the questions before it, `typical` is set from the words
// they share: the rarest unasked word of a name (the natural logarithm of
// the share of those names holding it; names that only add words at the end
// of another one not counted; words without a letter left out), less 0.1 a
// word, in 1/1024.
std::vector<size_t> SearchRankNames(const SearchQuery& query, std::span<const std::string_view> names,
                                    std::span<const uint16_t> uses = {});

// Names made ready for searching once (folded, split into words, each word
// given a number), so that a search only looks through memory.
class SearchIndex {
public:
    void reserve(size_t names) { entries_.reserve(names); }
    void add(std::string_view name);
    size_t size() const { return entries_.size(); }
    void clear() { *this = SearchIndex(); }
    // SearchNameMatch for name i; `asked`, when given, receives the mask of
    // its words some query word occurs in.
    bool match(const SearchQuery& query, size_t i, uint16_t uses, SearchRank* rank, uint64_t* asked = nullptr) const;
    // SearchRankNames over the names added, in the order added.
    std::vector<size_t> rank(const SearchQuery& query, std::span<const uint16_t> uses = {}) const;

private:
    static constexpr size_t kMaxNameWords = 64;
    struct Entry {
        uint32_t text;        // offset of the folded text in text_
        uint16_t textLength;
        uint16_t length;      // bytes of the name
        uint32_t firstWord;   // its first word in words_
        uint8_t wordCount;
        uint8_t leadWords;    // words of the leading part
        uint64_t capitals;    // words written in capitals only
    };
    struct Word {
        uint16_t start, length;   // in the folded text
        uint32_t id;              // the same number for the same word
        bool letter;              // holds a letter, not only digits
        uint64_t prefix;          // hash of the folded text up to the word's end
    };
    struct Hit {
        size_t index;
        SearchRank rank;
        uint64_t asked;
    };
    struct Scratch {
        std::vector<uint32_t> holders, stamp, touched;
        std::unordered_set<uint64_t> texts;
    };
    size_t wordsOf(size_t i, std::string_view* out) const;
    void rankTypical(std::span<Hit> group, Scratch* s) const;

    std::string text_;
    std::vector<Entry> entries_;
    std::vector<Word> words_;
    struct WordHash {
        using is_transparent = void;   // looked up by std::string_view, without a copy
        size_t operator()(std::string_view w) const { return std::hash<std::string_view>()(w); }
    };
    std::unordered_map<std::string, uint32_t, WordHash, std::equal_to<>> ids_;
};
