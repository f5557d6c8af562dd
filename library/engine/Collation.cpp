// The title collation: the weight table, the folding, prefix and limited
// comparisons, the index view's jump and the find settings.

#include "library/engine/Collation.h"

#include "library/engine/IndexFile.h"
#include "platform/CodePage.h"
#include "platform/Registry.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace engine {

namespace {

// Zero weight means the comparisons skip the character; since zero is the array default, every
// code not set below is ignorable.
constexpr uint8_t kIgnorable = 0;
// Returned by tailWeight when only ignorable characters remain, so a longer side whose extra text
// is all ignorable still sorts after the other.
constexpr int kOnlyIgnorableLeft = 255;
constexpr size_t kFindValueLimit = 260; // wide characters in a 521-byte value

// Both arrays are indexed by the byte's unsigned value.
struct Weights {
    std::array<uint8_t, 256> first{};
    std::array<uint8_t, 256> second{}; // second letter of an expansion, else 0
};

// Expects 'A' to 'Z': 'C' has index 2 and weighs 72, 'E' has index 4 and weighs 75.
constexpr uint8_t letterWeight(char letter) {
    // A-D weigh 70-73, E-Z 75-96: 74 is the eth between D and E.
    int index = letter - 'A';
    return static_cast<uint8_t>(index <= 3 ? 70 + index : 71 + index);
}

// Runs at compile time; later calls overwrite earlier ones for the same code.
constexpr Weights makeWeights() {
    Weights w;
    auto set = [&](std::initializer_list<std::pair<int, int>> pairs) {
        for (auto [code, weight] : pairs)
            w.first[code] = static_cast<uint8_t>(weight);
    };
    auto setRange = [&](int from, int to, int weight) {
        for (int code = from; code <= to; ++code)
            w.first[code] = static_cast<uint8_t>(weight);
    };
    auto expand = [&](int code, char a, char b) {
        w.first[code] = letterWeight(a);
        w.second[code] = letterWeight(b);
    };
    // Everything not given a weight below is ignorable: 0-32, '-', 127, 150,
    // 151, 160 and 173.
    set({{33, 6},
         {34, 20},
         {35, 43},
         {36, 36},
         {37, 44},
         {38, 42},
         {39, 19},
         {40, 23},
         {41, 24},
         {42, 40},
         {43, 45},
         {44, 3},
         {46, 11},
         {47, 10}});
    set({{58, 5}, {59, 4}, {60, 49}, {61, 50}, {62, 51}, {63, 8}, {64, 33}});
    set({{91, 25},
         {92, 41},
         {93, 26},
         {94, 14},
         {95, 1},
         {96, 13},
         {123, 27},
         {124, 53},
         {125, 28},
         {126, 16}});
    set({{128, 37},  {129, 200}, {130, 108}, {131, 103}, {132, 111}, {133, 115},
         {134, 112}, {135, 113}, {136, 104}, {137, 116}, {139, 117}, {141, 200},
         {143, 200}, {144, 200}, {145, 106}, {146, 107}, {147, 109}, {148, 110},
         {149, 114}, {152, 105}, {153, 119}, {155, 118}, {157, 200}});
    set({{161, 7},   {162, 35}, {163, 38}, {164, 34}, {165, 39}, {166, 54}, {167, 29}, {168, 15},
         {169, 31},  {170, 97}, {171, 21}, {172, 52}, {174, 32}, {175, 2},  {176, 55}, {177, 46},
         {178, 98},  {179, 99}, {180, 12}, {181, 56}, {182, 30}, {183, 17}, {184, 18}, {185, 100},
         {186, 101}, {187, 22}, {188, 67}, {189, 68}, {190, 69}, {191, 9},  {215, 48}, {247, 47}});
    for (int d = 0; d < 10; ++d)
        w.first['0' + d] = static_cast<uint8_t>(57 + d);
    // Upper and lower case get the same weight, so ASCII letters compare without regard to case.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        w.first[letter] = letterWeight(letter);
        w.first[letter + ('a' - 'A')] = letterWeight(letter);
    }
    // 70 is letterWeight('A') and 75 (below) is letterWeight('E'), so these codes weigh as those
    // letters.
    setRange(192, 197, 70);
    setRange(224, 229, 70);
    set({{199, 72}, {231, 72}, {208, 74}, {240, 74}});
    setRange(200, 203, 75);
    setRange(232, 235, 75);
    setRange(204, 207, 79);
    setRange(236, 239, 79);
    set({{209, 84}, {241, 84}});
    setRange(210, 214, 85);
    setRange(242, 246, 85);
    set({{138, 89}, {154, 89}});
    setRange(217, 220, 91);
    setRange(249, 252, 91);
    set({{159, 95}, {221, 95}, {253, 95}, {255, 95}, {142, 96}, {158, 96}, {216, 102}, {248, 102}});
    // The code weighs as two letters in a row, so it sorts like "AE".
    expand(198, 'A', 'E');
    expand(230, 'A', 'E');
    expand(140, 'O', 'E');
    expand(156, 'O', 'E');
    expand(222, 'T', 'H');
    expand(254, 'T', 'H');
    expand(223, 'S', 'S');
    return w;
}

constexpr Weights kWeights = makeWeights();

// Walks one string by weights. An expanding character stays current until
// both of its letters were taken.
class WeightCursor {
public:
    // The cursor holds a view of the text, so the text must outlive it.
    explicit WeightCursor(std::string_view text) : m_text(text) {}

    bool ended() const { return m_index >= m_text.size(); }
    size_t consumed() const { return m_index; }
    // Never true while the second weight of an expansion is pending.
    bool atIgnorable() const { return !m_pending && weightOf(0) == kIgnorable; }
    uint8_t weight() const { return m_pending ? m_pending : weightOf(0); }
    void skip() { ++m_index; }

    // For an expanding byte, the first call only sets m_pending and the second steps past it: byte
    // 223 gives weight 89, then 89 again, then the next byte.
    void advance() {
        if (m_pending) {
            m_pending = 0;
            ++m_index;
        } else if (uint8_t second = kWeights.second[byteAt(0)]) {
            m_pending = second;
        } else {
            ++m_index;
        }
    }

    // Whether the rest begins with a word delimiter, or with 's' and one.
    bool restStartsWord() const {
        if (m_pending)
            return false;
        if (ended() || isWordDelimiter(m_text[m_index]))
            return true;
        return m_text[m_index] == 's' &&
               (m_index + 1 >= m_text.size() || isWordDelimiter(m_text[m_index + 1]));
    }

    // The weight of the next character that is not ignorable, or 255.
    int tailWeight() const {
        // A pending second weight is the next weight; the scan below uses first weights only.
        if (m_pending)
            return m_pending;
        for (size_t i = m_index; i < m_text.size(); ++i) {
            if (uint8_t w = kWeights.first[static_cast<unsigned char>(m_text[i])])
                return w;
        }
        return kOnlyIgnorableLeft;
    }

private:
    // No bounds check; callers test ended() first.
    unsigned char byteAt(size_t ahead) const {
        return static_cast<unsigned char>(m_text[m_index + ahead]);
    }
    uint8_t weightOf(size_t ahead) const { return kWeights.first[byteAt(ahead)]; }

    std::string_view m_text;
    size_t m_index = 0;
    uint8_t m_pending = 0;
};

// Weights compare as signed 8-bit values, one fixed order for every pair.
int weightDifference(uint8_t a, uint8_t b) {
    // Values above 127 turn negative: 200 reads as -56, so 200 against 70 ('A') gives -126 and
    // sorts first.
    return int(static_cast<int8_t>(a)) - int(static_cast<int8_t>(b));
}

// In prefix mode a longer side whose rest starts a word counts as equal; otherwise its next weight
// is positive, so the longer side sorts after.
int tailResult(const WeightCursor& side, bool prefix) {
    if (prefix && side.restStartsWord())
        return 0;
    return side.tailWeight();
}

} // namespace

// A trailing 's' followed by one of these also ends a word, via restStartsWord.
bool isWordDelimiter(char c) {
    switch (c) {
    case '\0':
    case ' ':
    case '\'':
    case '\\':
    case '/':
    case '-':
    case '(':
    case '[':
    case '.':
        return true;
    default:
        return false;
    }
}

int compare(std::string_view a, std::string_view b) {
    WeightCursor left(a);
    WeightCursor right(b);
    while (!left.ended() && !right.ended()) {
        // Both sides pass over their ignorable characters in the same step,
        // so text that ends in them still equals itself.
        if (left.atIgnorable() || right.atIgnorable()) {
            while (!left.ended() && left.atIgnorable())
                left.skip();
            while (!right.ended() && right.atIgnorable())
                right.skip();
            continue;
        }
        if (left.weight() != right.weight())
            return weightDifference(left.weight(), right.weight());
        left.advance();
        right.advance();
    }
    if (left.ended() && right.ended())
        return 0;
    // Trailing ignorables on only one side still count: "abc" against "abc " gives -1, since the
    // loop stops once either side has ended.
    return left.ended() ? -1 : 1;
}

int compare(std::u16string_view a, std::u16string_view b) {
    // Both sides are converted to 8-bit code page 1252 text and compared as bytes.
    return compare(platform::toCodePage1252(a), platform::toCodePage1252(b));
}

// Matches the first n bytes of typedText against the entry, and answers 1 if the entry runs out
// first. At the end the result is 0 only when the entry's rest starts a word: "aspirin" with n=7
// matches "aspirin tablets" but gives -1 for "aspirinate".
int comparePrefix(std::string_view typedText, std::string_view entryText, int n) {
    WeightCursor typed(typedText);
    WeightCursor entry(entryText);
    // n counts bytes of typed text, ignorable ones included; a negative n counts as 0, which
    // leaves only the final word-start test.
    while (typed.consumed() < size_t(std::max(n, 0)) && !typed.ended()) {
        if (typed.atIgnorable()) {
            typed.skip();
            continue;
        }
        if (entry.ended())
            return 1;
        if (entry.atIgnorable()) {
            entry.skip();
            continue;
        }
        if (typed.weight() != entry.weight())
            return weightDifference(typed.weight(), entry.weight());
        typed.advance();
        entry.advance();
    }
    return entry.restStartsWord() ? 0 : -1;
}

// limit counts matched weights, not ignorable runs; a negative limit means no limit.
// compareLimited("abc","abd",2,false) matches 'a' and 'b', then returns 0.
int compareLimited(std::string_view a, std::string_view b, int limit, bool prefix) {
    WeightCursor left(a);
    WeightCursor right(b);
    bool leftOnlySkipped = false;
    bool rightOnlySkipped = false;
    // With limit 0 the loop never runs and two non-empty strings are equal.
    for (int compared = 0; limit < 0 || compared < limit; ++compared) {
        if (left.ended() || right.ended())
            break;
        bool leftSkipped = false;
        bool rightSkipped = false;
        for (; !left.ended() && left.atIgnorable(); left.skip())
            leftSkipped = true;
        for (; !right.ended() && right.atIgnorable(); right.skip())
            rightSkipped = true;
        if (left.ended() || right.ended()) {
            leftOnlySkipped = left.ended() && leftSkipped;
            rightOnlySkipped = right.ended() && rightSkipped;
            break;
        }
        if (left.weight() != right.weight())
            return weightDifference(left.weight(), right.weight());
        left.advance();
        right.advance();
        if (limit >= 0 && compared + 1 >= limit)
            return 0; // reaching the limit makes the strings equal
    }
    // The side that still has text decides, through tailResult; the sign is flipped when that side
    // is the right one.
    if (!left.ended() && right.ended())
        return tailResult(left, prefix);
    if (left.ended() && !right.ended())
        return -tailResult(right, prefix);
    if (leftOnlySkipped != rightOnlySkipped)
        return leftOnlySkipped ? -1 : 1;
    return 0;
}

int compareWithoutCase(std::string_view a, std::string_view b) {
    // Folds only ASCII 'A' to 'Z'; other bytes compare by unsigned value.
    auto fold = [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
    };
    size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        // The result is the folded byte difference: "Ab" against "ac" gives 'b' minus 'c', which
        // is -1.
        int difference = fold(a[i]) - fold(b[i]);
        if (difference != 0)
            return difference;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Returns the found entry's row within the displayed page and whether the page was reloaded.
JumpResult jump(IndexFile& index, std::u16string_view text, int pageSize, bool useFolding) {
    pageSize = std::max(pageSize, 1);
    if (text.empty()) {
        index.setPosition(0);
        index.loadDisplayed(pageSize, DisplayStep::Forward);
        return {0, true};
    }
    auto found = index.lookup(text, useFolding);
    // An entry not found gives the default result and leaves the view unchanged.
    if (found.position < 0)
        return {};
    // The current position is taken as the first row of the shown page.
    int32_t first = index.position();
    if (found.position >= first && found.position <= first + pageSize - 1)
        return {found.position - first, false};
    // Near the end the page is filled from entryCount - pageSize, but an index
    // shorter than a page starts at entry 0.
    int32_t start = found.position;
    // With 100 entries, pageSize 20 and the entry found at 90, the start is 80 and the row is 10;
    // with 10 entries and the entry at 5, the start is 0 and the row is 5.
    if (found.position + pageSize > index.entryCount())
        start = std::max(0, index.entryCount() - pageSize);
    index.setPosition(start);
    index.loadDisplayed(pageSize, DisplayStep::Forward);
    // The row is measured from the position after loading, not from start.
    return {found.position - index.position(), true};
}

// A missing Find key leaves all three settings empty; each value longer than kFindValueLimit is
// dropped on its own.
FindSettings loadFindSettings(std::u16string_view productName) {
    FindSettings settings;
    auto key =
        platform::RegistryKey::open(u"software\\K2\\" + std::u16string(productName) + u"\\Find");
    if (!key)
        return settings;
    auto read = [&](std::u16string_view name) -> std::optional<std::u16string> {
        auto value = key->queryString(name);
        if (!value || value->size() > kFindValueLimit)
            return std::nullopt;
        return value;
    };
    settings.findOption = read(u"FindOption");
    settings.findType = read(u"FindType");
    settings.findString = read(u"FindString");
    return settings;
}

} // namespace engine
