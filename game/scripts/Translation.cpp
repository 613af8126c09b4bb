// The translation table's key set, copies and writing order, and the own
// texts of TranslationTexts.def, TranslationTexts_Menus.def and
// TranslationTexts_Places.def as constant
// strings of the game.
#include "game/scripts/Translation.h"

#include <array>
#include <initializer_list>

#include "game/names/Names.h"


namespace game::text {
namespace {

struct Range {
    int16_t first;
    int16_t last;
};

// The used keys, by ranges (the same 414 in every language).
constexpr Range kUsed[] = {
    {0, 62},    {70, 73},   {80, 83},   {90, 94},   {100, 105}, {110, 119}, {130, 164}, {170, 173},
    {180, 183}, {190, 199}, {210, 215}, {220, 220}, {230, 242}, {250, 254}, {260, 264}, {270, 275},
    {280, 335}, {340, 349}, {360, 395}, {400, 409}, {420, 427}, {440, 445}, {450, 453}, {460, 468},
    {470, 472}, {480, 542}, {560, 563}, {570, 593},
};

// The keys every language but the two English ones copies from ENGLISH (UK).
constexpr Range kCopied[] = {{3, 9}, {331, 335}, {470, 470}, {570, 589}, {591, 593}};

// The only keys ENGLISH (US) writes itself.
constexpr int16_t kUsOwn[] = {0, 198, 452, 582, 583, 584};

// The order every block writes its keys in (mostly ascending; the finished
// table does not depend on it, since no key is written twice).
constexpr Range kOrder[] = {
    {0, 47},    {49, 50},   {48, 48},   {51, 62},   {70, 73},   {80, 83},   {90, 94},   {100, 105},
    {130, 141}, {110, 119}, {142, 164}, {170, 173}, {180, 183}, {190, 199}, {210, 215}, {220, 220},
    {230, 242}, {250, 254}, {260, 264}, {270, 275}, {280, 285}, {292, 292}, {294, 294}, {293, 293},
    {295, 328}, {286, 291}, {329, 335}, {340, 349}, {360, 395}, {400, 409}, {420, 427}, {440, 445},
    {450, 453}, {460, 468}, {470, 472}, {562, 562}, {561, 561}, {560, 560}, {480, 542}, {563, 563},
    {570, 576}, {578, 578}, {591, 591}, {577, 577}, {579, 585}, {592, 593}, {586, 590},
};

template <size_t N>
bool InRanges(const Range (&ranges)[N], int key) {
    for (const Range& r : ranges) {
        if (key >= r.first && key <= r.last) return true;
    }
    return false;
}

// The own texts as constants of one table, and their keys and languages in
// the same order.
#define TEXT(key, language, text) kwl::TableStr{text},
constinit kwl::TableStr g_ownTexts[] = {
#include "game/scripts/TranslationTexts.def"
#include "game/scripts/TranslationTexts_Menus.def"
#include "game/scripts/TranslationTexts_Places.def"
};
#undef TEXT
struct KeyLanguage {
    int16_t key;
    int8_t language;
};
#define TEXT(key, language, text) {key, language},
constexpr KeyLanguage kOwnKeys[] = {
#include "game/scripts/TranslationTexts.def"
#include "game/scripts/TranslationTexts_Menus.def"
#include "game/scripts/TranslationTexts_Places.def"
};
#undef TEXT
constexpr size_t kOwnCount = sizeof(kOwnKeys) / sizeof(kOwnKeys[0]);
static_assert(sizeof(g_ownTexts) / sizeof(g_ownTexts[0]) == kOwnCount);

// Each own text on the list of constants, before start-up builds them.
const bool g_ownTextsJoined = [] {
    for (kwl::TableStr& text : g_ownTexts) kwl::StrJoin join(text);
    return true;
}();

// The own texts by language and key.
struct Index {
    std::array<std::array<const kwl::Str*, kRowLength>, kLanguages> own{};
    std::array<int16_t, kUsedKeys> order{};
    std::array<Text, kOwnCount> texts{};
    Index() {
        for (size_t i = 0; i < kOwnCount; ++i) {
            const KeyLanguage& k = kOwnKeys[i];
            texts[i] = {k.key, k.language, &g_ownTexts[i]};
            own[size_t(k.language)][size_t(k.key)] = &g_ownTexts[i];
        }
        size_t n = 0;
        for (const Range& r : kOrder) {
            for (int key = r.first; key <= r.last && n < order.size(); ++key) order[n++] = int16_t(key);
        }
    }
};
const Index& TheIndex() {
    static const Index index;
    return index;
}

}  // namespace

bool IsUsedKey(int key) { return InRanges(kUsed, key); }

bool IsCopyKey(int language, int key) {
    if (!IsUsedKey(key) || language == EN_GB) return false;
    if (language == EN_US) {
        for (int16_t own : kUsOwn) {
            if (own == key) return false;
        }
        return true;
    }
    return InRanges(kCopied, key);
}

const int16_t* KeyOrder() { return TheIndex().order.data(); }

const Text* Texts() { return TheIndex().texts.data(); }
size_t TextCount() { return kOwnCount; }

const kwl::Str* OwnText(int language, int key) {
    if (language < 0 || language >= kLanguages || key < 0 || key >= kRowLength) return nullptr;
    return TheIndex().own[size_t(language)][size_t(key)];
}

void WriteLanguage(kwl::Frame& frame, int language) {
    const kwl::GlobalScope& global = frame.global;
    const int16_t* order = KeyOrder();
    for (int i = 0; i < kUsedKeys; ++i) {
        const int key = order[i];
        const kwl::Str* own = IsCopyKey(language, key) ? nullptr : OwnText(language, key);
        if (own != nullptr) {
            global[g::translation][language][key] = *own;
        } else if (language == EN_GB) {
            global[g::translation][language][key] = 0;
        } else {
            kwl::Val english = global[g::translation][EN_GB][key];
            global[g::translation][language][key] = english;
        }
    }
}

}  // namespace game::text
