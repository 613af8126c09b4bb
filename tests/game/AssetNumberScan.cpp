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

// The position of `c` at the top level of `s`, or npos; a ':' of '::' and a
// '-' of '->' are no match.
size_t TopLevel(const std::string& s, char c) {
    int depth = 0;
    for (size_t k = 0; k < s.size(); ++k) {
        const char x = s[k];
        if (x == '(' || x == '[' || x == '{') ++depth;
        else if (x == ')' || x == ']' || x == '}') --depth;
        else if (x == c && depth == 0) {
            if (c == ':' && ((k + 1 < s.size() && s[k + 1] == ':') || (k > 0 && s[k - 1] == ':'))) continue;
            if (c == '-' && k + 1 < s.size() && s[k + 1] == '>') continue;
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

// The closing brace of the block opened at `open`, or npos.
size_t BlockEnd(const std::string& code, size_t open) {
    int depth = 0;
    for (size_t k = open; k < code.size(); ++k) {
        if (code[k] == '{') ++depth;
        else if (code[k] == '}' && --depth == 0) return k;
    }
    return std::string::npos;
}

struct Scanner {
    std::string code;
    std::map<std::string, std::string> constants;  // name -> number
    std::set<std::string> numberArrays;             // arrays holding numbers
    std::map<std::string, std::string> loopOver;    // loop variable -> array
    std::vector<Finding> found;

    void Learn(const std::string& text) {
        // A declaration may give several constants (const int kA = 5, kB = 6;):
        // each declarator set to a number counts.
        static const std::regex declaration(
            R"(\b(?:constexpr|const)\s+(?:int32_t|int|int64_t|long|unsigned|double)\s+(\w+\s*=[^;{}()]*);)");
        static const std::regex declarator(R"(^\s*(\w+)\s*=\s*(\d+)\s*$)");
        for (std::sregex_iterator m(text.begin(), text.end(), declaration), end; m != end; ++m) {
            const std::string list = (*m)[1];
            size_t start = 0;
            for (size_t e = 0; e <= list.size(); ++e) {
                if (e < list.size() && list[e] != ',') continue;
                const std::string piece = list.substr(start, e - start);
                std::smatch d;
                if (std::regex_match(piece, d, declarator)) constants[d[1]] = d[2];
                start = e + 1;
            }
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

    // The names and fields the file hands to a taker somewhere (index,
    // look.sprite, ...): the values that hold an asset.
    std::set<std::string> AssetValues(const std::map<std::string, size_t>& takers) const {
        std::set<std::string> values;
        ForEachCall(code, [&](const std::string& name, size_t open) {
            auto taker = takers.find(name);
            if (taker == takers.end()) return;
            const auto args = Arguments(code, open);
            if (args.size() <= taker->second) return;
            std::vector<std::string> leaves;
            Leaves(code.substr(args[taker->second].first, args[taker->second].second - args[taker->second].first), leaves);
            for (const std::string& leaf : leaves) {
                if (!leaf.empty() && !isdigit(static_cast<unsigned char>(leaf[0]))) values.insert(leaf);
            }
        });
        // A local copied from a field (int32_t sound = row.sound) makes the
        // field hold an asset too.
        static const std::regex copy(R"(\b(?:int32_t|int|auto)\s+(\w+)\s*=\s*(\w+\.\w+)\s*;)");
        for (std::sregex_iterator m(code.begin(), code.end(), copy), end; m != end; ++m) {
            if (values.count((*m)[1])) values.insert((*m)[2]);
        }
        return values;
    }

    // Numbers given to a local that holds an asset (sound = 248).
    void Assignments(const std::set<std::string>& assetValues) {
        static const std::regex assign(R"(([\w.]+)\s*=\s*([^=;][^;]*);)");
        for (std::sregex_iterator m(code.begin(), code.end(), assign), end; m != end; ++m) {
            const size_t at = m->position(0);
            if (at > 0 && (isalnum(static_cast<unsigned char>(code[at - 1])) || code[at - 1] == '_' || code[at - 1] == '.')) continue;
            // Only a local named for its asset: a counter a helper takes as
            // an index is not one.
            static const std::regex named(R"(\w*(?:[Ss]prite|[Ss]ound|[Oo]bject|[Rr]oom|[Ss]hader)\w*)");
            if (!assetValues.count((*m)[1]) || !std::regex_match((*m)[1].str(), named)) continue;
            CheckArgument(m->position(2), m->position(2) + m->length(2), (*m)[1].str() + " = ...");
        }
    }

    // Struct tables whose rows give assets: a field the file hands to a
    // taker (look.sprite) or a list field it walks into one (for k :
    // row.kinds), read in each row of every table of that struct, and the
    // numbers the field is compared with.
    void StructTables(const std::set<std::string>& assetValues) {
        static const std::regex structHead(R"(\bstruct\s+(\w+)\s*\{)");
        std::map<std::string, std::vector<std::string>> fields;  // struct -> field names in order
        for (std::sregex_iterator m(code.begin(), code.end(), structHead), end; m != end; ++m) {
            const size_t open = m->position(0) + m->length(0) - 1;
            const size_t close = BlockEnd(code, open);
            if (close == std::string::npos) continue;
            std::vector<std::string>& names = fields[(*m)[1]];
            int depth = 0;
            std::string decl;
            for (size_t k = open + 1; k < close; ++k) {
                const char c = code[k];
                if (c == '{' || c == '(') ++depth;
                if (c == '}' || c == ')') --depth;
                if (depth == 0 && (c == ';' || c == '}')) {
                    if (decl.find('(') == std::string::npos && decl.find("using") == std::string::npos) {
                        const std::string plain = decl.substr(0, decl.find('='));
                        size_t start = 0;
                        bool first = true;
                        for (size_t e = 0; e <= plain.size(); ++e) {
                            if (e < plain.size() && plain[e] != ',') continue;
                            static const std::regex last(R"((\w+)\s*(?:\[[^\]]*\])?\s*$)");
                            std::smatch n;
                            const std::string piece = plain.substr(start, e - start);
                            if (std::regex_search(piece, n, last) && (!first || Trim(piece) != n[1])) names.push_back(n[1]);
                            first = false;
                            start = e + 1;
                        }
                    }
                    decl.clear();
                    continue;
                }
                if (depth == 0 || c != '{') decl += c;
            }
        }
        // Fields read as field names after a dot or an arrow in what takers
        // are given, and fields a loop walks with a variable a taker is given.
        std::set<std::string> assetFieldNames, listFieldNames;
        for (const std::string& v : assetValues) {
            const size_t dot = v.rfind('.');
            const size_t arrow = v.rfind("->");
            if (arrow != std::string::npos && (dot == std::string::npos || arrow > dot)) {
                assetFieldNames.insert(v.substr(arrow + 2));
            } else if (dot != std::string::npos) {
                assetFieldNames.insert(v.substr(dot + 1));
            }
        }
        static const std::regex each(R"(\bfor\s*\(\s*(?:const\s+)?(?:int32_t|int|auto)\s*&?\s*(\w+)\s*:\s*\w+\.(\w+)\s*\))");
        for (std::sregex_iterator m(code.begin(), code.end(), each), end; m != end; ++m) {
            if (assetValues.count((*m)[1])) listFieldNames.insert((*m)[2]);
        }
        auto isAssetField = [&](const std::string& field) { return assetFieldNames.count(field) > 0; };
        auto isListField = [&](const std::string& field) { return listFieldNames.count(field) > 0; };
        static const std::regex table(R"(\b(\w+)\s+(\w+)\s*\[\s*\w*\s*\]\s*=\s*\{)");
        for (std::sregex_iterator m(code.begin(), code.end(), table), end; m != end; ++m) {
            auto f = fields.find((*m)[1]);
            if (f == fields.end()) continue;
            const std::string context = (*m)[2].str() + "{...}";
            for (const auto& row : Arguments(code, m->position(0) + m->length(0) - 1)) {
                size_t open = row.first;
                while (open < row.second && isspace(static_cast<unsigned char>(code[open]))) ++open;
                if (open >= row.second || code[open] != '{') continue;
                const auto items = Arguments(code, open);
                for (size_t i = 0; i < items.size() && i < f->second.size(); ++i) {
                    const std::string& field = f->second[i];
                    if (isAssetField(field)) {
                        CheckArgument(items[i].first, items[i].second, context);
                    } else if (isListField(field)) {
                        size_t inner = items[i].first;
                        while (inner < items[i].second && isspace(static_cast<unsigned char>(code[inner]))) ++inner;
                        if (inner < items[i].second && code[inner] == '{') {
                            for (const auto& item : Arguments(code, inner)) CheckArgument(item.first, item.second, context);
                        }
                    }
                }
            }
        }
        std::set<std::string> assetFields;
        for (const auto& [name, list] : fields) {
            for (const std::string& field : list) {
                if (isAssetField(field)) assetFields.insert(field);
            }
        }
        static const std::regex compare(R"(\b\w+\.(\w+)\s*[!=]=\s*((?:\w+::)*\w+))");
        for (std::sregex_iterator m(code.begin(), code.end(), compare), end; m != end; ++m) {
            if (assetFields.count((*m)[1])) Check((*m)[2], m->position(2), "." + (*m)[1].str() + " comparison");
        }
    }

    // Braced lists a loop walks with a variable a taker is given:
    // for (int32_t object : {540, 1184}) ... Obj(object).
    void InlineLoops(const std::set<std::string>& assetValues) {
        static const std::regex loop(R"(\bfor\s*\(\s*(?:const\s+)?(?:int32_t|int|auto)\s*&?\s*(\w+)\s*:\s*\{)");
        for (std::sregex_iterator m(code.begin(), code.end(), loop), end; m != end; ++m) {
            if (!assetValues.count((*m)[1])) continue;
            const size_t open = m->position(0) + m->length(0) - 1;
            for (const auto& item : Arguments(code, open)) CheckArgument(item.first, item.second, "for (... : {...})");
        }
    }

    // Calls that take a list of assets: each number of a {...} there.
    void ListCalls(const std::map<std::string, size_t>& takers) {
        ForEachCall(code, [&](const std::string& name, size_t open) {
            auto taker = takers.find(name);
            if (taker == takers.end()) return;
            const auto args = Arguments(code, open);
            if (args.size() <= taker->second) return;
            std::vector<std::string> branches;
            const auto& arg = args[taker->second];
            const std::string text = code.substr(arg.first, arg.second - arg.first);
            const size_t q = TopLevel(text, '?');
            if (q != std::string::npos) {
                const std::string rest = text.substr(q + 1);
                const size_t c = TopLevel(rest, ':');
                if (c == std::string::npos) return;
                branches = {rest.substr(0, c), rest.substr(c + 1)};
            } else {
                branches = {text};
            }
            for (const std::string& branch : branches) {
                const size_t brace = branch.find('{');
                if (brace == std::string::npos) continue;
                const size_t at = arg.first + (text.find(branch) == std::string::npos ? 0 : text.find(branch)) + brace;
                const auto items = Arguments(code, at);
                for (const auto& item : items) CheckArgument(item.first, item.second, name + "({...})");
            }
        });
    }

    // The case labels of a switch over an object or a room: over an
    // instance's object_index or room, or over a value the file hands to a
    // taker elsewhere.
    void Switches(const std::set<std::string>& assetValues) {
        static const std::regex over(R"(^(?:ToInt\()?\s*(.*?)\s*\)?$)");
        static const std::regex label(R"(\bcase\s+((?:\w+::)*\w+)\s*:)");
        ForEachCall(code, [&](const std::string& name, size_t open) {
            if (name != "switch") return;
            const auto args = Arguments(code, open);
            if (args.size() != 1) return;
            const std::string cond = Trim(code.substr(args[0].first, args[0].second - args[0].first));
            std::smatch m;
            const std::string value = std::regex_match(cond, m, over) ? std::string(m[1]) : cond;
            const bool asset = cond.find("object_index") != std::string::npos || cond.find("[room]") != std::string::npos ||
                               assetValues.count(value) > 0;
            if (!asset) return;
            size_t body = args[0].second + 1;
            while (body < code.size() && isspace(static_cast<unsigned char>(code[body]))) ++body;
            if (body >= code.size() || code[body] != '{') return;
            const size_t end = BlockEnd(code, body);
            if (end == std::string::npos) return;
            const std::string block = code.substr(body, end - body);
            for (std::sregex_iterator c(block.begin(), block.end(), label), e; c != e; ++c) {
                Check((*c)[1], body + c->position(1), "case label");
            }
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

// One function definition of the file: its name, its parameters (type and
// name each) and its body.
struct Definition {
    std::string name;
    std::vector<std::pair<std::string, std::string>> params;
    size_t bodyBegin = 0, bodyEnd = 0;  // [begin, end) of the text inside its braces
};

std::vector<Definition> Definitions(const std::string& code) {
    static const std::regex param(R"(^\s*(.*?[\w>&*])\s*\b(\w+)\s*(=.*)?$)");
    std::vector<Definition> defs;
    ForEachCall(code, [&](const std::string& name, size_t open) {
        if (name == "if" || name == "for" || name == "while" || name == "switch" || name == "catch" || name == "return") return;
        const auto args = Arguments(code, open);
        if (args.empty()) return;
        size_t after = args.back().second + 1;
        while (after < code.size() && isspace(static_cast<unsigned char>(code[after]))) ++after;
        if (code.compare(after, 5, "const") == 0) after += 5;
        while (after < code.size() && isspace(static_cast<unsigned char>(code[after]))) ++after;
        if (after >= code.size() || code[after] != '{') return;
        const size_t end = BlockEnd(code, after);
        if (end == std::string::npos) return;
        Definition d;
        d.name = name;
        d.bodyBegin = after + 1;
        d.bodyEnd = end;
        for (const auto& a : args) {
            std::smatch m;
            const std::string text = code.substr(a.first, a.second - a.first);
            if (!std::regex_match(text, m, param)) {
                d.params.emplace_back("", "");
                continue;
            }
            d.params.emplace_back(Trim(m[1]), m[2]);
        }
        defs.push_back(std::move(d));
    });
    return defs;
}

bool IsIntType(const std::string& type) {
    return type == "int32_t" || type == "const int32_t" || type == "int" || type == "const int";
}

bool IsIntList(const std::string& type) {
    return type.find("initializer_list<int32_t>") != std::string::npos ||
           type.find("initializer_list<int>") != std::string::npos;
}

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
    // Helpers that take a list of assets at an argument: {a, b, c}.
    std::map<std::string, size_t> listTakers;
    const std::vector<Definition> defs = Definitions(s.code);
    // A function of the file whose parameter is an object, sprite, sound,
    // room or shader takes an asset there.
    static const std::regex assetName(R"(object|sprite|sound|room|shader)");
    for (const Definition& d : defs) {
        for (size_t i = 0; i < d.params.size(); ++i) {
            const auto& [type, name] = d.params[i];
            if (type.find("int32_t") != std::string::npos && !IsIntList(type) && std::regex_match(name, assetName)) {
                takers[d.name] = i;
            }
        }
    }
    // A function that hands a number parameter on to a taker takes an asset
    // there too (IsObj(value, index) comparing with Obj(index)); one that
    // hands a number list on, or each number of it, takes a list of assets.
    auto reaches = [&](const Definition& d, const std::string& var, bool asList) {
        const std::string body = s.code.substr(d.bodyBegin, d.bodyEnd - d.bodyBegin);
        bool found = false;
        ForEachCall(body, [&](const std::string& name, size_t open) {
            const auto& table = asList ? listTakers : takers;
            auto t = table.find(name);
            if (found || t == table.end()) return;
            const auto args = Arguments(body, open);
            if (args.size() <= t->second) return;
            std::vector<std::string> leaves;
            Leaves(body.substr(args[t->second].first, args[t->second].second - args[t->second].first), leaves);
            for (const std::string& leaf : leaves) found = found || leaf == var;
        });
        return found;
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (const Definition& d : defs) {
            const std::string body = s.code.substr(d.bodyBegin, d.bodyEnd - d.bodyBegin);
            for (size_t i = 0; i < d.params.size(); ++i) {
                const auto& [type, name] = d.params[i];
                if (name.empty()) continue;
                if (IsIntType(type) && !takers.count(d.name) && reaches(d, name, false)) {
                    takers[d.name] = i;
                    changed = true;
                } else if (IsIntList(type) && !listTakers.count(d.name)) {
                    bool list = reaches(d, name, true);
                    const std::regex each(R"(\bfor\s*\(\s*(?:const\s+)?(?:int32_t|int|auto)\s*&?\s*(\w+)\s*:\s*)" + name + R"(\s*\))");
                    for (std::sregex_iterator m(body.begin(), body.end(), each), end; !list && m != end; ++m) {
                        list = reaches(d, (*m)[1], false);
                    }
                    if (list) {
                        listTakers[d.name] = i;
                        changed = true;
                    }
                }
            }
        }
    }
    s.Calls(takers);
    s.ListCalls(listTakers);
    s.ObjectComparisons();
    const std::set<std::string> assetValues = s.AssetValues(takers);
    s.Switches(assetValues);
    s.Assignments(assetValues);
    s.StructTables(assetValues);
    s.InlineLoops(assetValues);
    return s.found;
}

}  // namespace game::scan
