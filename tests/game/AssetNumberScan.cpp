#include "tests/game/AssetNumberScan.h"

#include <ctype.h>

#include <map>
#include <regex>
#include <set>

namespace game::scan {

namespace {

// The text with comments, strings and character literals blanked out (line
// breaks kept), so that nothing in them is taken for code.
std::string CodeOnly(const std::string& text) {
    std::string out = text;
    size_t i = 0;
    const size_t n = text.size();
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < n; ++k) {
            if (out[k] != '\n') out[k] = ' ';
        }
    };
    while (i < n) {
        if (text.compare(i, 2, "//") == 0) {
            size_t end = text.find('\n', i);
            if (end == std::string::npos) end = n;
            blank(i, end);
            i = end;
        } else if (text.compare(i, 2, "/*") == 0) {
            size_t end = text.find("*/", i + 2);
            end = end == std::string::npos ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (text[i] == '"' || text[i] == '\'') {
            // A digit separator (1'000) is not a character literal.
            if (text[i] == '\'' && i > 0 && isalnum(static_cast<unsigned char>(text[i - 1]))) {
                ++i;
                continue;
            }
            const char quote = text[i];
            size_t k = i + 1;
            while (k < n && text[k] != quote && text[k] != '\n') k += text[k] == '\\' ? 2 : 1;
            blank(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// The arguments of the call whose '(' is at `open`: [begin, end) of each,
// split at the commas of its own level. Empty when the call is not closed.
std::vector<std::pair<size_t, size_t>> Arguments(const std::string& code, size_t open) {
    std::vector<std::pair<size_t, size_t>> args;
    int depth = 0;
    size_t start = open + 1;
    for (size_t k = open; k < code.size(); ++k) {
        const char c = code[k];
        if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            if (--depth == 0) {
                args.emplace_back(start, k);
                return args;
            }
        } else if (c == ',' && depth == 1) {
            args.emplace_back(start, k);
            start = k + 1;
        }
    }
    return {};
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// The position of `c` at the top level of `s`, or npos; a ':' of '::' is no
// match.
size_t TopLevel(const std::string& s, char c) {
    int depth = 0;
    for (size_t k = 0; k < s.size(); ++k) {
        const char x = s[k];
        if (x == '(' || x == '[' || x == '{') ++depth;
        else if (x == ')' || x == ']' || x == '}') --depth;
        else if (x == c && depth == 0) {
            if (c == ':' && ((k + 1 < s.size() && s[k + 1] == ':') || (k > 0 && s[k - 1] == ':'))) continue;
            return k;
        }
    }
    return std::string::npos;
}

// The parts of an argument that name the asset: the whole, each branch of a
// ?:, the base of a base + offset.
void Leaves(std::string e, std::vector<std::string>& out) {
    e = Trim(e);
    while (e.size() >= 2 && e.front() == '(') {
        const auto args = Arguments(e, 0);
        if (args.empty() || args.back().second != e.size() - 1 || args.size() != 1) break;
        e = Trim(e.substr(1, e.size() - 2));
    }
    const size_t q = TopLevel(e, '?');
    if (q != std::string::npos) {
        const std::string rest = e.substr(q + 1);
        const size_t c = TopLevel(rest, ':');
        if (c == std::string::npos) return;
        Leaves(rest.substr(0, c), out);
        Leaves(rest.substr(c + 1), out);
        return;
    }
    size_t end = e.size();
    for (char op : {'+', '-'}) {
        const size_t at = TopLevel(e, op);
        if (at != std::string::npos && at > 0 && at < end) end = at;
    }
    out.push_back(Trim(e.substr(0, end)));
}

// Calls `visit(name, open)` for each identifier followed by '(' (open is the
// position of the '(').
template <class Visit>
void ForEachCall(const std::string& code, Visit visit) {
    const size_t n = code.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(code[i]);
        if (!(isalpha(c) || c == '_')) {
            ++i;
            // The letters of a number (0x1F, 10u) are not a name.
            if (isdigit(c)) {
                while (i < n && (isalnum(static_cast<unsigned char>(code[i])) || code[i] == '_')) ++i;
            }
            continue;
        }
        const size_t start = i;
        while (i < n && (isalnum(static_cast<unsigned char>(code[i])) || code[i] == '_')) ++i;
        size_t k = i;
        while (k < n && isspace(static_cast<unsigned char>(code[k]))) ++k;
        if (k < n && code[k] == '(') visit(code.substr(start, i - start), k);
    }
}

int LineOf(const std::string& code, size_t pos) {
    int line = 1;
    for (size_t k = 0; k < pos && k < code.size(); ++k) line += code[k] == '\n';
    return line;
}

struct Scanner {
    std::string code;
    std::map<std::string, std::string> constants;  // name -> number
    std::set<std::string> numberArrays;             // arrays holding numbers
    std::map<std::string, std::string> loopOver;    // loop variable -> array
    std::vector<Finding> found;

    void Learn(const std::string& text) {
        static const std::regex constant(
            R"(\b(?:constexpr|const)\s+(?:int32_t|int|int64_t|long|unsigned|double)\s+(\w+)\s*=\s*(\d+)\s*;)");
        for (std::sregex_iterator m(text.begin(), text.end(), constant), end; m != end; ++m) {
            constants[(*m)[1]] = (*m)[2];
        }
        static const std::regex array(
            R"(\b(?:constexpr|const)\s+(?:int32_t|int|int64_t|long|unsigned)\s+(\w+)\s*(?:\[[^\]]*\])+\s*=\s*\{([^;]*)\}\s*;)");
        static const std::regex number(R"((^|[{,\s])\d+\s*(?=[,}]|$))");
        for (std::sregex_iterator m(text.begin(), text.end(), array), end; m != end; ++m) {
            const std::string items = (*m)[2];
            if (std::regex_search(items, number)) numberArrays.insert((*m)[1]);
        }
        static const std::regex loop(R"(\bfor\s*\(\s*(?:const\s+)?(?:int32_t|int|auto)\s*&?\s*(\w+)\s*:\s*(\w+)\s*\))");
        for (std::sregex_iterator m(text.begin(), text.end(), loop), end; m != end; ++m) {
            loopOver[(*m)[1]] = (*m)[2];
        }
    }

    // Reports a leaf that is a number, a number constant, an element of an
    // array of numbers or a loop variable that runs over one.
    void Check(const std::string& leaf, size_t pos, const std::string& context) {
        static const std::regex literal(R"(\d+)");
        static const std::regex name(R"((?:\w+::)*(\w+)\s*(\[.*\])?)");
        std::smatch m;
        if (std::regex_match(leaf, literal)) {
            found.push_back({LineOf(code, pos), leaf, context});
        } else if (std::regex_match(leaf, m, name)) {
            const std::string base = m[1];
            const bool indexed = m[2].matched;
            auto loop = loopOver.find(base);
            if ((!indexed && constants.count(base)) || (indexed && numberArrays.count(base)) ||
                (!indexed && loop != loopOver.end() && numberArrays.count(loop->second))) {
                found.push_back({LineOf(code, pos), base, context});
            }
        }
    }

    void CheckArgument(size_t begin, size_t end, const std::string& context) {
        std::vector<std::string> leaves;
        Leaves(code.substr(begin, end - begin), leaves);
        for (const std::string& leaf : leaves) Check(leaf, begin, context);
    }

    // Calls that take an asset at a known argument.
    void Calls(const std::map<std::string, size_t>& takers) {
        ForEachCall(code, [&](const std::string& name, size_t open) {
            auto taker = takers.find(name);
            if (taker == takers.end()) return;
            const auto args = Arguments(code, open);
            if (args.size() <= taker->second) return;
            if (name == "AssetRef" && Trim(code.substr(args[0].first, args[0].second - args[0].first)).rfind("REF_", 0) != 0) return;
            const auto& arg = args[taker->second];
            CheckArgument(arg.first, arg.second, name + "(...)");
        });
    }

    // Comparisons with an instance's object_index: the other side is an object.
    void ObjectComparisons() {
        ForEachCall(code, [&](const std::string& name, size_t open) {
            if (name != "Eq" && name != "Ne") return;
            const auto args = Arguments(code, open);
            if (args.size() != 2) return;
            for (int side = 0; side < 2; ++side) {
                const auto& a = args[side];
                const auto& b = args[1 - side];
                if (code.substr(a.first, a.second - a.first).find("object_index") != std::string::npos) {
                    CheckArgument(b.first, b.second, "object_index comparison");
                }
            }
        });
        // x[object_index] == k, k != ToInt(x[object_index]): only the text
        // around each object_index is matched.
        static const std::regex after(R"(^object_index\]\)?\s*[!=]=\s*((?:\w+::)*\w+))");
        static const std::regex before(R"(((?:\w+::)*\w+)\s*[!=]=\s*(?:ToInt\()?[\w.]*\[$)");
        for (size_t at = code.find("object_index"); at != std::string::npos; at = code.find("object_index", at + 1)) {
            const size_t lineStart = code.rfind('\n', at) + 1;  // npos + 1 is 0
            const std::string tail = code.substr(at, 80);
            const std::string head = code.substr(lineStart, at - lineStart);
            std::smatch m;
            if (std::regex_search(tail, m, after)) Check(Trim(m[1]), at + m.position(1), "object_index comparison");
            if (std::regex_search(head, m, before)) Check(Trim(m[1]), lineStart + m.position(1), "object_index comparison");
        }
    }
};

}  // namespace

std::vector<Finding> LocalAssetNumbers(const std::string& text, const std::string& shared) {
    Scanner s;
    s.code = CodeOnly(text);
    s.Learn(CodeOnly(shared));
    s.Learn(s.code);
    // The layer's asset references and the game's one-line helpers over them.
    std::map<std::string, size_t> takers = {{"Obj", 0},   {"Object", 0}, {"OBJ", 0},     {"Spr", 0},
                                            {"Sprite", 0}, {"Snd", 0},   {"Sound", 0},   {"Rm", 0},
                                            {"RoomRef", 0}, {"Shd", 0},  {"Shader", 0},  {"AssetRef", 1}};
    // A function of the file whose parameter is an object, sprite, sound,
    // room or shader takes an asset there.
    static const std::regex assetParameter(R"(^\s*(?:const\s+)?int32_t\s+(object|sprite|sound|room|shader)\s*(=.*)?$)");
    ForEachCall(s.code, [&](const std::string& name, size_t open) {
        if (name == "if" || name == "for" || name == "while" || name == "switch" || name == "catch") return;
        const size_t close = s.code.find(')', open);
        if (close == std::string::npos) return;
        const std::string params = s.code.substr(open + 1, close - open - 1);
        if (params.find('(') != std::string::npos || params.find("int32_t") == std::string::npos) return;
        size_t after = close + 1;
        while (after < s.code.size() && isspace(static_cast<unsigned char>(s.code[after]))) ++after;
        if (s.code.compare(after, 5, "const") == 0) after += 5;
        while (after < s.code.size() && isspace(static_cast<unsigned char>(s.code[after]))) ++after;
        if (after >= s.code.size() || s.code[after] != '{') return;
        size_t index = 0, start = 0;
        for (size_t k = 0; k <= params.size(); ++k) {
            if (k == params.size() || params[k] == ',') {
                if (std::regex_match(params.substr(start, k - start), assetParameter)) takers[name] = index;
                ++index;
                start = k + 1;
            }
        }
    });
    s.Calls(takers);
    s.ObjectComparisons();
    return s.found;
}

}  // namespace game::scan
