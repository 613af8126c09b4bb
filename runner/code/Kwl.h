// Kwl: the layer game code is written in.
//
// Every object event, script, script file and room creation code of the game
// is a hand-written C++ routine with the compiled-routine signature, named as
// the code table names it (kwl_Object_<object>_<Event>_<n>, kwl_Script_<name>,
// kwl_GlobalScript_<file>, kwl_Room_<room>_Create,
// kwl_RoomCC_<room>_<n>_Create). This header makes such a routine read like the
// script it came from: one statement of logic per line.
//
//   #include "game/names/Names.h"        // every name of the game, declared once
//
//   KWL_EVENT(kwl_Object_oPlayer_Step_0) {
//       if (IsTrue(global[g::pause_All])) return;
//       self[speed_H] += 0.5;
//       for (auto enemy : With(oEnemy)) {
//           if (Lt(self[hp], 1)) Call(player_Damage, other, 2);
//       }
//       Val shot = Call(fn::instance_create_depth, self[x], self[y], 0, oShot);
//       Call(fn::show_debug_message, "fired"_s);
//   }
//
//   KWL_ROUTINE(kwl_Script_player_Damage, 2) {   // (target, amount = 1)
//       Val target = arg(0);
//       Val amount = arg(1, 1);
//       Of(target)[hp] -= amount;
//       Return(Of(target)[hp]);
//   }
//
// The pieces:
// - Names. The game declares every instance variable (and struct member),
//   global, script and built-in once, in its name table (game/names/Names.def,
//   see KwlTable.h): a misspelled name does not compile. Variables and scripts
//   are used by their plain names, globals as g::name, built-ins as fn::name
//   (so fn::abs, fn::round never meet the C library's). A name that starts with
//   "__" is spelled in C++ without those two underscores and with one trailing
//   underscore: "__input_error" is input_error_. Start-up resolves every
//   declared name after the package's code is bound and refuses to start on
//   one that does not resolve, naming the file and line that declared it.
//   (KWL_VAR and its siblings below declare names for one file only; they are
//   for the runner's own tests and benchmarks, never for game code.)
// - Routines. KWL_EVENT(fn) defines an object event or room routine (self,
//   other), KWL_ROOM(fn) and KWL_ROOM_CC(fn) a room or instance creation
//   routine whose lines count within the routine; KWL_ROUTINE(fn, parameters) a script or method routine (self, other,
//   result, argc, argv) with its declared parameter count; KWL_CONSTRUCTOR(fn,
//   parameters) a constructor, which sets up its new struct first;
//   KWL_METHOD(ident, method, n, constructor, parameters) a method defined in a
//   constructor, registered as "kwl_Script_<method>@anon@<n>@<constructor>@
//   <constructor>". The *_NAMED forms take any code-table name. Each registers
//   itself in the compiled-code table before main, so the runner binds it to
//   the package's code entries, together with a count of the times it has
//   run in this process (the compiled-code table writes the counts at exit
//   when asked: Code_Code.h). The body runs inside a frame that pushes the
//   routine's stack-trace record, sets the current array owner, builds the
//   argument frame and undoes all of it on every way out, exceptions included.
// - Frames told in many parts. A routine whose body is long and shared by many
//   pieces of logic is a class derived from kwl::Frame: its locals are
//   members, each piece a member function, Run() the body:
//       struct PlayerStep : kwl::Frame { Val i; Val p; void Run(); void Move(); };
//       KWL_EVENT_FRAME(kwl_Object_oPlayerBatcher_Step_0, PlayerStep);
//       void PlayerStep::Run() { ... Move(); ... }
//   KWL_ROUTINE_FRAME(fn, Class, parameters) does the same for scripts.
// - Source positions. Calls, writes and reads record the C++ file and line in
//   the routine's stack-trace record, so runtime errors, error structs and
//   stack traces name the game file and line. Nothing is numbered by hand.
//   Room and instance creation routines (KWL_ROOM, KWL_ROOM_CC and their
//   kin) record the line within the routine instead, 1 for the line their
//   body opens on or the next, and are laid out line for line as their
//   source (see RoutineLines).
// - Values. Val holds one script value and frees it on scope exit; copies and
//   assignments follow the runtime's rules. `undefined` is the undefined value
//   (a skipped argument); trailing arguments may be left out. Constant strings
//   are literals with the _s suffix ("hurt"_s): each is one static string
//   value built on first use and kept for the run. Arithmetic (+ - * / %,
//   unary -) runs the runtime's operators; truth and comparison go through the
//   runtime too: IsTrue (above 0.5 is true), Eq/Ne/Lt/Le/Gt/Ge (numbers equal
//   within the runtime epsilon). Never compare doubles with ==.
// - Access. self[v], other[v], global[g::v], Of(target)[v] (other, an object
//   index, an instance id, a reference, a struct, all; a write where no
//   instance is writes nothing, as compiled code's does) and
//   value[v] for a struct or instance held in a Val are proxies: reading one
//   gives the value ("not set before reading it" when unset). Reads through
//   a value read as compiled code's do: a struct or instance lacking the
//   variable is "Unable to get variable %s from object %p"; a number naming
//   nothing to read (noone, an object without instances, a gone instance id)
//   gives undefined quietly, while a reference to an instance or object with
//   nothing to read is reported. Assigning one
//   writes through the runtime's setter, so built-in variables run their
//   setters. [i] after any of them is an array element, copied on write when
//   shared; any depth of [i][j]... works. [Member(text)] names a member by a
//   runtime string. A proxy lives for its statement only: `auto r = self[v]`
//   gives a name that cannot be read or written (copy the value into a Val).
//   Has(target, v), Has(g::v) test that a member, instance variable or global
//   exists.
// - with. for (auto inst : With(target)) runs the body with self set to each
//   target and other to the outer self; break, return and exceptions put self
//   and other back. Targets: self, other, all, noone, an object index, an
//   instance id, a struct or instance value.
// - Calls. Call(script, args...) calls a script; Call(fn::builtin, args...) a
//   built-in; CallMethod(method, args...) a method value; Of(s).Call(member,
//   args...) the method held in member of s with self = s and other = the
//   caller's self; New(constructor, args...) constructs a struct.
//   EventInherited() and EventPerform(type, subtype) are event_inherited and
//   event_perform called directly, without their registry rows. The
//   hottest math built-ins are called straight, as Abs(x), Sign(x),
//   Clamp(v, lo, hi), Max(...), Min(...), IRandom(n), IRandomRange(a, b),
//   PointDirection(x1, y1, x2, y2), LengthDirX(l, d) and LengthDirY(l, d),
//   buffer_write as BufferWrite(buffer, kind, value), and struct_set and
//   struct_remove as StructSet(s, name, v) and StructRemove(s, name): the
//   same results, no registry call (BufferWrite reports a missing buffer as
//   the buffer table's write entry does). Inside a
//   script, arg(i) is argument i (undefined when not given) and arg(i,
//   default) applies the script's default to a missing one; argc() is the
//   number given. Return(v) sets the result.
// - Structs and methods. Struct() makes a plain struct; Method(routine) a
//   method bound to self; Unbound(routine) a method with no self (it runs on
//   whoever calls it). In a constructor, `if (StaticsFirst()) { Static(v) = ...; }`
//   sets up the constructor's static variables once, on its first `new`;
//   Static(v) reads and writes them.
// - Exceptions. Throw(v) throws a value; runtime errors throw the error struct
//   {message, longMessage, script, line, stacktrace}. Catch with
//       KWL_TRY {
//           ...
//       } KWL_CATCH(e) {
//           ... e[message] ...
//       }
//   which puts the GC root stack back to its depth at the try and gives the
//   thrown value in e. Write both inside braces of their own when they are
//   the body of an if or a loop.
//
// Main thread only, like all game code.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_DirectCalls.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Value.h"

class ZBObjectBase;

namespace kwl {

class Val;
class Ref;
class Scope;
class Str;
class WithTarget;
class Frame;

// The C++ position of a call: Where::current() as a default argument takes
// the file and line of the call that uses it. Ours rather than
// std::source_location, which the standard library gives clang 14 no way to
// build (the fuzz targets are built with clang).
struct Where {
    const char* file = "";
    uint32_t lineNumber = 0;

    static constexpr Where current(const char* file = __builtin_FILE(), uint32_t line = __builtin_LINE()) {
        return Where{file, line};
    }
    constexpr const char* file_name() const { return file; }
    constexpr uint32_t line() const { return lineNumber; }
};

// Room and instance creation routines number their record's line as the
// routine's own source numbers its statements, not by C++ line: the routine's
// first line is the one its body opens on (KWL_ROOM and its kin, or Lines()
// in a frame class); a statement on that line or the next is line 1, the
// line after that line 2, and so on. Their bodies are therefore laid out line
// for line as the source, a blank line where the source has a line without a
// statement. Such a record names no C++ file.
struct RoutineLines {
    const StackTraceRecord* record = nullptr;  // the record counted so; null: none
    const char* file = nullptr;                // the file of the routine's body; null: not yet known
    int32_t first = 0;                         // the line its body opens on
};
extern RoutineLines g_RoutineLines;
// The line of at within the routine of g_RoutineLines. A position in another
// file (a helper the routine calls) leaves the line as it is.
void MarkRoutineLine(StackTraceRecord* record, const Where& at);

// The routine's record notes the position of what runs next, for error
// reports and stack traces: the C++ file and line, or the line within a
// creation routine.
// A position of line 0 (an access the layer makes for itself) leaves the
// record as it is.
inline void Mark(const Where& at) {
    StackTraceRecord* record = g_StackTraceHead;
    if (record != nullptr && at.line() != 0) {
        if (record == g_RoutineLines.record) {
            MarkRoutineLine(record, at);
            return;
        }
        record->line = static_cast<int32_t>(at.line());
        record->file = at.file_name();
    }
}

// ---- names ----

enum class NameKind : uint8_t {
    Variable,  // instance variable or struct member; built-in variables too
    Global,    // global variable
    Builtin,   // built-in routine (registry row)
    Script,    // script with a compiled routine
};

class Name;
// A list of declared names. Every declaration joins Names(); tests may keep
// lists of their own.
struct NameList {
    Name* head = nullptr;
};
NameList& Names();

// One declared name, where it was declared, and what it resolved to.
class Name {
public:
    Name(const char* text, NameKind kind, const char* file, int line, NameList& list);
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;

    const char* text;     // the name as game code spells it
    const char* file;     // the C++ file that declared it
    int32_t line;         // and the line there
    int32_t id;           // variable id, global slot or id, registry row, script function id; -1 unresolved
    KwlRoutine routine;   // scripts: the compiled routine the script is bound to; null unresolved;
                          // built-ins: their direct form, null for the registry row
    NameKind kind;
    bool slot;            // globals: id is a slot of the global object's slot array
    Name* next;           // next declaration of the list
};

struct Var : Name {
    explicit Var(const char* text, const char* file = __builtin_FILE(), int line = __builtin_LINE(),
                 NameList& list = Names())
        : Name(text, NameKind::Variable, file, line, list) {}
};
struct Global : Name {
    explicit Global(const char* text, const char* file = __builtin_FILE(), int line = __builtin_LINE(),
                    NameList& list = Names())
        : Name(text, NameKind::Global, file, line, list) {}
};
struct Builtin : Name {
    explicit Builtin(const char* text, const char* file = __builtin_FILE(), int line = __builtin_LINE(),
                     NameList& list = Names())
        : Name(text, NameKind::Builtin, file, line, list) {}
};
struct Script : Name {
    explicit Script(const char* text, const char* file = __builtin_FILE(), int line = __builtin_LINE(),
                    NameList& list = Names())
        : Name(text, NameKind::Script, file, line, list) {}
};

// A variable as one access names it: its id (a declared name's, or one found
// by text at run time) and the C++ position of the access.
struct VarAt {
    VarAt(const Var& name, const Where& where = Where::current()) : id(name.id), at(where) {}
    VarAt(int32_t variableId, const Where& where) : id(variableId), at(where) {}
    int32_t id;
    Where at;
};
struct GlobalAt {
    GlobalAt(const Global& name, const Where& where = Where::current()) : global(name), at(where) {}
    const Global& global;
    Where at;
};
struct ScriptAt {
    ScriptAt(const Script& name, const Where& where = Where::current()) : script(name), at(where) {}
    const Script& script;
    Where at;
};
struct BuiltinAt {
    BuiltinAt(const Builtin& name, const Where& where = Where::current()) : builtin(name), at(where) {}
    const Builtin& builtin;
    Where at;
};

class In;
// The member whose name is the text of a runtime value: s[Member(key)].
VarAt Member(const In& text, const Where& where = Where::current());

// ---- constant strings ----

// The text of a string literal as a template argument.
template <size_t N>
struct Literal {
    constexpr Literal(const char (&s)[N]) {
        for (size_t i = 0; i < N; ++i) text[i] = s[i];
    }
    char text[N];
};

template <Literal L>
const Str& StaticString();

// A constant string of the game: one static string value, built at start-up
// (Kwl_InitRuntime) and released at exit. Only the "..."_s literals make
// them, so each literal has exactly one; every one of them joins the list of
// constants before main. One used before start-up is built on that use.
class Str {
public:
    Str(const Str&) = delete;
    Str& operator=(const Str&) = delete;
    const RValue* get() const {
        if (m_value.kind != VALUE_STRING) Build();
        return &m_value;
    }
    const char* text() const { return m_text; }
    // Whether the value is built now (it is from start-up to exit).
    bool built() const { return m_value.kind == VALUE_STRING; }

    // The constants of the program: start-up builds them all, exit releases them.
    static void BuildAll();
    static void ReleaseAll();

protected:
    explicit constexpr Str(const char* text) : m_text(text) {}

private:
    template <Literal L>
    friend const Str& StaticString();
    friend struct StrJoin;
    void Build() const;
    const char* m_text;
    mutable RValue m_value{{0}, 0, VALUE_UNSET};
    Str* m_next = nullptr;
};

// Puts a constant on the list of constants; runs before main, once for each.
struct StrJoin {
    explicit StrJoin(const Str& s);
};
template <Literal L>
inline const StrJoin g_strJoin{StaticString<L>()};

// A constant string of a table of texts (the game's own texts, thousands of
// them, which as "..."_s literals would each instantiate templates of their
// own and take the compiler half a minute): constant-initialised, kept in a
// table that is not const, and joined to the list of constants by a StrJoin
// of each entry before start-up; it is then built and released as a
// literal's constant is. An entry is its table's own: a literal of the same
// text is another constant.
class TableStr : public Str {
public:
    explicit constexpr TableStr(const char* text) : Str(text) {}
};

template <Literal L>
const Str& StaticString() {
    static constinit Str s_string(L.text);
    (void)&g_strJoin<L>;  // instantiates the constant's entry on the list
    return s_string;
}

inline namespace literals {
template <Literal L>
const Str& operator""_s() {
    return StaticString<L>();
}
}  // namespace literals

// Targets of with and Of that have no object of their own.
constexpr int32_t all = -3;
constexpr int32_t noone = -4;

// The undefined value, for an argument left out before others.
struct Undefined {};
inline constexpr Undefined undefined{};

// ---- arguments ----

// Any operand or argument, seen as one script value for the length of one
// expression: numbers and bools inline, a Val, constant string or RValue in
// place, a proxy read into its own storage. C++ text is refused: write
// constant strings as "..."_s.
class In {
public:
    In() : m_value{{0}, 0, VALUE_UNDEFINED}, m_ptr(&m_value) {}
    In(Undefined) : In() {}
    In(double d) : m_ptr(&m_value) { SetReal(d); }
    In(int i) : m_ptr(&m_value) { SetReal(i); }
    In(bool b) : m_ptr(&m_value) { Value_InitBool(&m_value, b); }
    In(ZBObjectBase* object) : m_ptr(&m_value) { Value_InitObject(&m_value, object); }
    In(const Val& v);
    In(const Str& s) : m_ptr(const_cast<RValue*>(s.get())) {}
    In(const RValue* v) : m_ptr(const_cast<RValue*>(v)) {}
    In(Ref&& r);
    In(const Scope& s);
    In(const char*) = delete;
    In(const Ref&) = delete;  // a proxy kept in a name: copy its value into a Val
    In(const In&) = delete;
    In& operator=(const In&) = delete;
    ~In() {
        if (m_ptr == &m_value) Value_Free(&m_value);
    }
    RValue* ptr() const { return m_ptr; }

private:
    void SetReal(double d) {
        m_value.real = d;
        m_value.flags = 0;
        m_value.kind = VALUE_REAL;
    }
    RValue m_value;
    RValue* m_ptr;
};

// ---- values ----

// One script value owned by game code, freed when it leaves scope. Copying
// takes references; assigning releases the old value first.
class Val {
public:
    Val() : v{{0}, 0, VALUE_UNDEFINED} {}
    Val(Undefined) : Val() {}
    Val(double d) { Value_InitReal(&v, d); }
    Val(int i) { Value_InitReal(&v, i); }
    Val(bool b) { Value_InitBool(&v, b); }
    Val(ZBObjectBase* object) { Value_InitObject(&v, object); }
    Val(const Str& s) { Value_CopyInto(&v, s.get()); }
    Val(Ref&& r);
    Val(const Ref&) = delete;  // a proxy kept in a name: read it where it is made
    Val(const Scope& s);
    explicit Val(const RValue* value) { Value_CopyInto(&v, value); }
    Val(const char*) = delete;
    Val(const Val& o) { Value_CopyInto(&v, &o.v); }
    Val(Val&& o) noexcept : v(o.v) { Value_InitUndefined(&o.v); }
    ~Val() { Value_Free(&v); }

    Val& operator=(const Val& o) {
        Value_Assign(&v, &o.v);
        return *this;
    }
    Val& operator=(Val&& o) noexcept;
    Val& operator=(Ref&& r);
    Val& operator=(const Str& s) {
        Value_Assign(&v, s.get());
        return *this;
    }
    Val& operator=(double d) {
        Value_SetReal(&v, d);
        return *this;
    }
    Val& operator=(int i) { return *this = static_cast<double>(i); }
    Val& operator=(bool b) {
        Value_SetBool(&v, b);
        return *this;
    }
    Val& operator=(Undefined) {
        Value_Free(&v);
        Value_InitUndefined(&v);
        return *this;
    }
    Val& operator=(const char*) = delete;

    Val& operator+=(const In& r);
    // += with a literal: an int keeps an int32 or int64 an integer, a double
    // makes any number a real.
    Val& operator+=(int r);
    Val& operator+=(double r);
    Val& operator-=(const In& r);
    Val& operator*=(const In& r);

    // Element i of the array this holds.
    Ref operator[](const In& index);
    // Member name of the struct or instance this holds, or of the object
    // index or instance id it holds.
    Ref operator[](const VarAt& name) const;

    RValue* get() { return &v; }
    const RValue* get() const { return &v; }

    RValue v;
};

// Truth and comparison by the runtime's rules.
bool IsTrue(const In& v);
inline bool Not(const In& v) { return !IsTrue(v); }
bool Eq(const In& a, const In& b);
bool Ne(const In& a, const In& b);
bool Lt(const In& a, const In& b);
bool Le(const In& a, const In& b);
bool Gt(const In& a, const In& b);
bool Ge(const In& a, const In& b);
// Value kinds.
bool IsUndefined(const In& v);
bool IsString(const In& v);
bool IsNumber(const In& v);  // real, int32, int64 or bool
bool IsStruct(const In& v);  // a struct or an instance (not a method)
bool IsMethod(const In& v);
// Conversions.
double ToReal(const In& v);
int32_t ToInt(const In& v);
int64_t ToInt64(const In& v);

// Arithmetic by the runtime's operators. A C++ int on the right is an integer
// literal (an int32 stays an int32), for + and for +=; on the left it is a
// real.
Val operator+(const In& a, const In& b);
Val operator-(const In& a, const In& b);
Val operator*(const In& a, const In& b);
Val operator/(const In& a, const In& b);
Val operator%(const In& a, const In& b);
Val operator+(const In& a, int b);
Val operator-(const In& a, int b);
Val operator*(const In& a, int b);
Val operator+(const In& a, double b);
Val operator-(const In& a, double b);
Val operator*(const In& a, double b);
Val operator-(const In& a);

// ---- direct-call math ----

// abs, sign, clamp, max, min, irandom, irandom_range, point_direction and
// lengthdir_x/_y as compiled code calls them: straight to the math module's
// functions over plain numbers, not through the registry, for they are among
// the most called routines of the game. Each argument is read in order and
// converted as compiled code converts a value to a number; the results are
// those of the built-ins, with the same random draws.
inline double RealOf(const In& v) {
    const RValue* p = v.ptr();
    return Value_Kind(p) == VALUE_REAL ? p->real : ToReal(v);
}

template <class X>
Val Abs(X&& x, const Where& at = Where::current()) {
    Mark(at);
    const In v(static_cast<X&&>(x));
    return Val(Math_Abs(RealOf(v)));
}
template <class X>
Val Sign(X&& x, const Where& at = Where::current()) {
    Mark(at);
    const In v(static_cast<X&&>(x));
    return Val(Math_Sign(RealOf(v)));
}
template <class V, class L, class H>
Val Clamp(V&& value, L&& lo, H&& hi, const Where& at = Where::current()) {
    Mark(at);
    const In in[] = {In(static_cast<V&&>(value)), In(static_cast<L&&>(lo)), In(static_cast<H&&>(hi))};
    const double v = RealOf(in[0]);
    const double l = RealOf(in[1]);
    return Val(Math_Clamp(v, l, RealOf(in[2])));
}
// A copy of the argument with the largest (smallest) number; 0 with none.
template <class... A>
Val Max(A&&... a) {
    const In in[] = {In(static_cast<A&&>(a))..., In()};
    RValue* args[sizeof...(A) + 1];
    for (size_t i = 0; i < sizeof...(A); ++i) args[i] = in[i].ptr();
    Val r;
    Math_Max(&r.v, static_cast<int>(sizeof...(A)), args);
    return r;
}
template <class... A>
Val Min(A&&... a) {
    const In in[] = {In(static_cast<A&&>(a))..., In()};
    RValue* args[sizeof...(A) + 1];
    for (size_t i = 0; i < sizeof...(A); ++i) args[i] = in[i].ptr();
    Val r;
    Math_Min(&r.v, static_cast<int>(sizeof...(A)), args);
    return r;
}
template <class N>
Val IRandom(N&& n, const Where& at = Where::current()) {
    Mark(at);
    const In v(static_cast<N&&>(n));
    return Val(Math_IRandom(ToInt64(v)));
}
template <class A, class B>
Val IRandomRange(A&& a, B&& b, const Where& at = Where::current()) {
    Mark(at);
    const In in[] = {In(static_cast<A&&>(a)), In(static_cast<B&&>(b))};
    const int64_t from = ToInt64(in[0]);
    return Val(Math_IRandomRange(from, ToInt64(in[1])));
}
template <class X1, class Y1, class X2, class Y2>
Val PointDirection(X1&& x1, Y1&& y1, X2&& x2, Y2&& y2, const Where& at = Where::current()) {
    Mark(at);
    const In in[] = {In(static_cast<X1&&>(x1)), In(static_cast<Y1&&>(y1)), In(static_cast<X2&&>(x2)),
                     In(static_cast<Y2&&>(y2))};
    float f[4];
    for (int i = 0; i < 4; ++i) f[i] = static_cast<float>(RealOf(in[i]));
    return Val(static_cast<double>(Math_PointDirection(f[0], f[1], f[2], f[3])));
}
template <class L, class D>
Val LengthDirX(L&& length, D&& direction, const Where& at = Where::current()) {
    Mark(at);
    const In in[] = {In(static_cast<L&&>(length)), In(static_cast<D&&>(direction))};
    const float l = static_cast<float>(RealOf(in[0]));
    return Val(static_cast<double>(Math_LengthDirX(l, static_cast<float>(RealOf(in[1])))));
}
template <class L, class D>
Val LengthDirY(L&& length, D&& direction, const Where& at = Where::current()) {
    Mark(at);
    const In in[] = {In(static_cast<L&&>(length)), In(static_cast<D&&>(direction))};
    const float l = static_cast<float>(RealOf(in[0]));
    return Val(static_cast<double>(Math_LengthDirY(l, static_cast<float>(RealOf(in[1])))));
}

// ---- direct-call buffer writes ----

// buffer_write as compiled code calls it: straight to the buffer table's
// write entry, not through the registry. The buffer is a buffer reference or
// a number naming its slot; a slot without a buffer reports "Illegal Buffer
// Index %d" and gives -1; otherwise the result is the write's status.
template <class B, class K, class V>
Val BufferWrite(B&& buffer, K&& kind, V&& value, const Where& at = Where::current()) {
    Mark(at);
    const In in[] = {In(static_cast<B&&>(buffer)), In(static_cast<K&&>(kind)), In(static_cast<V&&>(value))};
    const int32_t index = ToInt(in[0]);
    return Val(static_cast<double>(Buffer_WriteById(index, ToInt(in[1]), in[2].ptr())));
}

// ---- access ----

// A variable or array element somewhere: on an object (self, other, a struct
// or an instance), on the global object, on an integer target (an object
// index, an instance id, all), or in a value of the game code (a Val or an
// argument), followed by up to kMaxDepth element indices. Reading gives its
// value; assigning writes through the runtime. It lives for its statement
// only: every use takes it as a temporary.
class Ref {
public:
    static constexpr int kMaxDepth = 4;
    enum class Place : uint8_t { Object, Global, Target, Slot };

    // How a read reaches the variable, as compiled code reads it: by the
    // place's own read (self, other, a with target, the global object, a
    // value of the game code); through a value that holds an object or a
    // number (Variable_GetById); through a reference to an instance or an
    // object (Variable_GetOnTarget).
    enum class ReadBy : uint8_t { Place, Id, Reference };

    Ref(Place where, ZBObjectBase* object, int32_t id, int32_t target, RValue* slot, bool globalSlot,
        const kwl::Where& at, ReadBy by = ReadBy::Place)
        : m_object(object), m_slot(slot), m_id(id), m_target(target), m_at(at), m_where(where),
          m_globalSlot(globalSlot), m_by(by) {}
    Ref(const Ref&) = default;
    Ref& operator=(const Ref&) = delete;

    // Element index of this (an array).
    Ref operator[](const In& index) const&&;
    // Member name of the struct or instance this holds.
    Ref operator[](const VarAt& name) const&&;

    // Writes.
    void operator=(const In& value) &&;
    void operator=(Ref&& value) &&;
    void operator+=(const In& r) &&;
    // += with a literal: an int keeps an int32 or int64 an integer, a double
    // makes any number a real. (-= always takes its right side as a value: a
    // literal there is a real.)
    void operator+=(int r) &&;
    void operator+=(double r) &&;
    void operator-=(const In& r) &&;
    void operator*=(const In& r) &&;
    void operator/=(const In& r) &&;
    void operator++() &&;
    // -- keeps an int32 or int64 an integer, as ++ does (-= 1 makes it a real).
    void operator--() &&;

    // result (initialised) := the value; reports a value never set.
    void Read(RValue* result) const;
    void Write(const RValue* value) const;
    // The value itself when this is a whole value of the game code, else null.
    // (Only Slot references have a slot; testing it alone keeps this one load.)
    RValue* InPlace() const { return m_slot != nullptr && m_depth == 0 ? m_slot : nullptr; }

private:
    Ref Element(int32_t index) const;
    // The cell of the variable itself (made when missing): a value of the
    // game code, or a script variable of an object or of the global object;
    // null for a built-in variable and for another target.
    RValue* VariableCell() const;

    ZBObjectBase* m_object;
    RValue* m_slot;
    int32_t m_id;
    int32_t m_target;
    int32_t m_index[kMaxDepth] = {};
    kwl::Where m_at;
    Place m_where;
    bool m_globalSlot;
    ReadBy m_by;
    uint8_t m_depth = 0;
};

// self or other of the running routine: [name] gives its variable.
class Scope {
public:
    explicit Scope(ZBObjectBase** slot) : m_slot(slot) {}
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    Ref operator[](const VarAt& name) const {
        return Ref(Ref::Place::Object, *m_slot, name.id, 0, nullptr, false, name.at);
    }
    ZBObjectBase* get() const { return *m_slot; }

private:
    ZBObjectBase** m_slot;
};

// The global object: [g::name] gives a global variable.
class GlobalScope {
public:
    Ref operator[](const GlobalAt& name) const {
        return Ref(Ref::Place::Global, nullptr, name.global.id, 0, nullptr, name.global.slot, name.at);
    }
};

// Another target, for Of(target)[name] and Of(target).Call(member, ...). It
// lives for its statement only: the object it names may be let go after.
class Target {
public:
    Target(Ref::Place where, ZBObjectBase* object, int32_t target, Frame* frame, Ref::ReadBy by = Ref::ReadBy::Place)
        : m_object(object), m_frame(frame), m_target(target), m_where(where), m_by(by) {}
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    Ref operator[](const VarAt& name) const&& {
        return Ref(m_where, m_object, name.id, m_target, nullptr, false, name.at, m_by);
    }
    // Calls the method held in member of this struct or instance with self =
    // it and other = the caller's self.
    template <class... A>
    Val Call(const VarAt& member, A&&... a) const&&;

private:
    Val CallMember(const VarAt& member, int argc, RValue** args) const;
    ZBObjectBase* m_object;
    Frame* m_frame;
    int32_t m_target;
    Ref::Place m_where;
    Ref::ReadBy m_by;
};

// ---- with ----

// What a `with` pass runs on (inside the body, self is the same object):
// inst[name] is its variable. Variables of this type may go unused.
class __attribute__((unused)) WithTarget {
public:
    explicit WithTarget(ZBObjectBase* object) : m_object(object) {}
    Ref operator[](const VarAt& name) const {
        return Ref(Ref::Place::Object, m_object, name.id, 0, nullptr, false, name.at);
    }
    ZBObjectBase* get() const { return m_object; }

private:
    ZBObjectBase* m_object;
};

// The range of a `with` statement; starts at construction, ends (self and
// other restored) when it leaves scope.
class WithRange {
public:
    WithRange(ZBObjectBase** self, ZBObjectBase** other, const RValue* target);
    WithRange(const WithRange&) = delete;
    WithRange& operator=(const WithRange&) = delete;
    ~WithRange() { With_End(&m_it, m_self, m_other); }

    class Iterator {
    public:
        Iterator(WithRange* range, bool live) : m_range(range), m_live(live) {}
        WithTarget operator*() const { return WithTarget(*m_range->m_self); }
        Iterator& operator++() {
            m_live = With_Next(&m_range->m_it, m_range->m_self);
            return *this;
        }
        bool operator!=(const Iterator& o) const { return m_live != o.m_live; }

    private:
        WithRange* m_range;
        bool m_live;
    };
    Iterator begin() { return Iterator(this, m_count > 0); }
    Iterator end() { return Iterator(this, false); }

private:
    WithIterator m_it;
    ZBObjectBase** m_self;
    ZBObjectBase** m_other;
    int32_t m_count;
};

// ---- try/catch ----

// The state of one KWL_TRY: a copy of the GC root stack (its entries and its
// depth) at its start, in a block of the engine allocator that lives as long
// as the scope.
class TryScope {
public:
    TryScope();
    ~TryScope();
    TryScope(const TryScope&) = delete;
    TryScope& operator=(const TryScope&) = delete;
    // Puts the saved entries back on the root stack at their depth and keeps
    // the caught value for TakeCaught.
    void Catch(ZBKWLException& exception);

private:
    int m_rootDepth;
    ZBObjectBase** m_rootEntries;  // null when the stack was empty
};
// Moves the value the last Catch kept into e; false when there is none.
bool TakeCaught(Val* e);

// ---- the frame of a routine ----

// What a routine body sees: self, other, global, its arguments and result,
// and the calls. Entering runs the entry protocol of a compiled routine;
// destroying an entered frame runs the exit protocol. Routine classes derive
// from it (their members are the routine's locals).
class Frame {
public:
    Frame() = default;
    // A frame entered at once (tests and tools).
    Frame(const char* name, ZBObjectBase* self, ZBObjectBase* other) { EnterEvent(name, self, other); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    ~Frame() {
        if (m_entered) Exit();
    }

    // Entry: an object event.
    void EnterEvent(const char* name, ZBObjectBase* self, ZBObjectBase* other);
    // Entry: a room or instance creation routine, whose lines count within
    // the routine from first in file (see RoutineLines); the record starts at
    // line start (0 in a room routine, the first statement's line in an
    // instance routine).
    void EnterCreation(const char* name, ZBObjectBase* self, ZBObjectBase* other, const char* file, int32_t first,
                       int32_t start);
    // A creation routine's frame class: its body opens here (the first
    // statement of Run, before any statement).
    void Lines(const Where& at = Where::current());
    // The constant token becomes the array owner for the rest of the routine
    // (the frame's exit puts the saved owner back): arrays made from here on
    // are stamped with it, and with copy-on-write on a write under another
    // owner copies a shared one first.
    static void SetArrayOwner(uint32_t token);
    // Entry: a script routine with declared parameters.
    void EnterScript(const char* name, ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc,
                     RValue** argv, int declared);
    // Entry of a constructor: the script entry, then self set up as a struct
    // made by new (the constructor's statics become its prototype).
    void EnterConstructor(const char* name, ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc,
                          RValue** argv, int declared, KwlRoutine routine);

    // Argument i (an error beyond the frame); with a default, a missing or
    // undefined argument takes it first.
    Ref arg(int32_t i, const Where& at = Where::current()) {
        Mark(at);
        if (static_cast<uint32_t>(i) < static_cast<uint32_t>(m_argumentCount)) {
            return Ref(Ref::Place::Slot, nullptr, 0, 0, m_arguments[i], false, at);
        }
        return MissingArgument(i, at);
    }
    Ref arg(int32_t i, const In& defaultValue, const Where& at = Where::current());
    // The number of arguments the caller gave.
    int32_t argc() const { return m_given; }
    // result := v (scripts; ignored in events).
    void Return(const In& v);

    // Variables of another target: other, an object index, an instance id,
    // all, a struct or an instance; -1 and -2 mean self and other.
    Target Of(const In& target);

    // `with`: for (auto inst : With(target)) { ... }.
    WithRange With(const In& target, const Where& at = Where::current()) {
        Mark(at);
        return WithRange(&m_self, &m_other, target.ptr());
    }

    // Calls. Arguments are anything In takes.
    template <class... A>
    Val Call(const ScriptAt& script, A&&... a) {
        Mark(script.at);
        return WithArguments([&](int argc, RValue** args) { return CallScript(script.script, argc, args); },
                             static_cast<A&&>(a)...);
    }
    template <class... A>
    Val Call(const BuiltinAt& builtin, A&&... a) {
        Mark(builtin.at);
        return WithArguments([&](int argc, RValue** args) { return CallBuiltin(builtin.builtin, argc, args); },
                             static_cast<A&&>(a)...);
    }
    // struct_set and struct_remove as compiled code calls them: the variable
    // module's direct-call forms, with this routine's self and other.
    template <class T, class N, class V>
    void StructSet(T&& target, N&& name, V&& value, const Where& at = Where::current()) {
        Mark(at);
        const In in[] = {In(static_cast<T&&>(target)), In(static_cast<N&&>(name)), In(static_cast<V&&>(value))};
        Struct_SetVariable(m_self, m_other, in[0].ptr(), in[1].ptr(), in[2].ptr());
    }
    template <class T, class N>
    void StructRemove(T&& target, N&& name, const Where& at = Where::current()) {
        Mark(at);
        const In in[] = {In(static_cast<T&&>(target)), In(static_cast<N&&>(name))};
        Struct_RemoveVariable(m_self, m_other, in[0].ptr(), in[1].ptr());
    }
    // An extension function, found by its name when it is called: when no
    // loaded extension provides it, nothing is called and the result is
    // undefined (a store service the build leaves out).
    template <class... A>
    Val CallExtension(const char* name, A&&... a) {
        return WithArguments([&](int argc, RValue** args) { return CallExtensionByName(name, argc, args); },
                             static_cast<A&&>(a)...);
    }
    template <class... A>
    Val CallMethod(const In& method, A&&... a) {
        return WithArguments([&](int argc, RValue** args) { return CallMethodValue(method, argc, args); },
                             static_cast<A&&>(a)...);
    }
    // event_inherited: the running event as the parent of the object that
    // defines it has it, run on self with other (nothing at the top of the
    // hierarchy). The direct form: no registry row, no argument values.
    void EventInherited(const Where& at = Where::current());
    // event_perform: event (type, subtype) of self's own object, run on self
    // with other; false when the dispatch rules refuse it.
    bool EventPerform(int32_t type, int32_t subtype, const Where& at = Where::current());
    // The constructor's id goes first, then the arguments.
    template <class... A>
    Val New(const ScriptAt& constructor, A&&... a) {
        Mark(constructor.at);
        return WithArguments([&](int argc, RValue** args) { return NewStruct(argc, args); },
                             constructor.script.id, static_cast<A&&>(a)...);
    }

    // A new plain struct; a method value for routine bound to self; one with
    // no self.
    Val Struct() const;
    // A reference to asset `index` of a kind (REF_ROOM, REF_OBJECT,
    // REF_SHADER, ...), as the game's code holds asset constants.
    static Val AssetRef(uint32_t refType, int32_t index);
    Val Method(KwlRoutine routine) const;
    Val Unbound(KwlRoutine routine) const;
    // Throws v as a script exception.
    [[noreturn]] void Throw(const In& v, const Where& at = Where::current()) const;

    // Whether target (a struct, an instance, an object index, an instance id)
    // has variable name; whether global name exists.
    bool Has(const In& target, const VarAt& name) const;
    bool Has(const GlobalAt& name) const;

    // In a constructor: true once, on the first construction, while its
    // statics are set up (marked set up by this call); Static(name) is a
    // static variable of the constructor.
    bool StaticsFirst();
    Ref Static(const VarAt& name) const;

    // The runtime's frame state, for tests and the routine macros.
    ZBObjectBase* selfObject() const { return m_self; }
    ZBObjectBase* otherObject() const { return m_other; }

protected:
    friend class Target;
    // Sees each argument as an In for the length of the call and hands their
    // pointers to call. One spare entry keeps the arrays non-empty.
    template <class F, class... A>
    static Val WithArguments(const F& call, A&&... a) {
        const In in[] = {In(static_cast<A&&>(a))..., In()};
        RValue* args[sizeof...(A) + 1];
        for (size_t i = 0; i < sizeof...(A); ++i) args[i] = in[i].ptr();
        return call(static_cast<int>(sizeof...(A)), args);
    }
    // The part of every entry: self, other, the saved state, the record.
    void Begin(const char* name, ZBObjectBase* self, ZBObjectBase* other);
    void Exit();
    Ref MissingArgument(int32_t i, const Where& at);
    Val CallScript(const kwl::Script& script, int argc, RValue** args);
    Val CallBuiltin(const kwl::Builtin& builtin, int argc, RValue** args);
    Val CallMethodValue(const In& method, int argc, RValue** args);
    Val CallExtensionByName(const char* name, int argc, RValue** args);
    Val NewStruct(int argc, RValue** args);

    ZBObjectBase* m_self = nullptr;
    ZBObjectBase* m_other = nullptr;
    RValue* m_result = nullptr;
    RValue** m_arguments = nullptr;  // the frame's pointers, or the caller's when none was built
    int32_t m_argumentCount = 0;
    int32_t m_given = 0;
    bool m_entered = false;
    StackTraceRecord m_record;
    ArgFrame m_frame{0, 0, nullptr};
    // Storage of the argument frame of most scripts, so a call allocates nothing.
    static constexpr int kInlineArguments = 6;
    alignas(RValue) unsigned char m_frameStorage[ArgFrame_Bytes(kInlineArguments)];
    ZBObjectBase* m_savedOwner = nullptr;
    RValue** m_savedArguments = nullptr;
    int32_t m_savedArgumentCount = 0;
    int32_t m_savedGiven = 0;
    bool m_countsLines = false;      // entered as a creation routine
    RoutineLines m_savedLines;       // the counting of the routine that ran before

public:
    // self, other and global as the body names them.
    const Scope self{&m_self};
    const Scope other{&m_other};
    const GlobalScope global{};
};

template <class... A>
Val Target::Call(const VarAt& member, A&&... a) const&& {
    Mark(member.at);
    return Frame::WithArguments([&](int argc, RValue** args) { return CallMember(member, argc, args); },
                                static_cast<A&&>(a)...);
}

// ---- runner entries that compiled code calls directly ----

// A few built-ins have entries of their own that compiled code calls in place
// of the registry row; the runner areas that own them define these. Each
// notes the caller's position first, as a call does.
//
// DsGrid_Get, DsGrid_Set: cell (x, y) of the grid that a ds_grid reference or
// id names. While the runner's checks are on (kwl_release_mode off), a grid
// that does not exist is the runtime error "Data structure with index does
// not exist." and a cell outside the grid prints the bounds message on the
// output console; either way the read gives undefined and the write stores
// nothing.
Val DsGrid_Get(const In& grid, const In& x, const In& y, const Where& at = Where::current());
void DsGrid_Set(const In& grid, const In& x, const In& y, const In& value, const Where& at = Where::current());
// DsMap_AddById: key -> value in the map when the key is absent; true when
// added. A map id that names no map is the runtime error "Data structure with
// index %d, does not exist".
bool DsMap_AddById(const In& map, const In& key, const In& value, const Where& at = Where::current());

}  // namespace kwl

// ---- start-up ----

// Installs the runtime's call-backs (the text form's toString caller) and
// builds every constant string of the game; the constants are released at
// exit.
void Kwl_InitRuntime();
// Resolves every declared name. When any does not resolve, prints one message
// naming each of them with the file and line that declared it and answers
// false: start-up must then stop.
bool Kwl_ResolveNames();
bool Kwl_ResolveNameList(kwl::NameList& list);

// ---- names of one file (the runner's tests and benchmarks) ----

#define KWL_VAR(name) static kwl::Var name(#name)
#define KWL_VAR_AS(ident, text) static kwl::Var ident(text)
#define KWL_GLOBAL(name) static kwl::Global name(#name)
#define KWL_BUILTIN(name) static kwl::Builtin name(#name)
#define KWL_BUILTIN_AS(ident, text) static kwl::Builtin ident(text)
#define KWL_SCRIPT(name) static kwl::Script name(#name)

// ---- routines ----

// The frame type of routine fn: its body is the member Run.
#define KWL_BODY_(fn)                                                                     \
    namespace {                                                                           \
    struct fn##_Body final : kwl::Frame {                                                 \
        void Run();                                                                       \
    };                                                                                    \
    }

// An event routine named name whose body is frameClass::Run.
#define KWL_EVENT_WITH_(fn, name, frameClass)                                             \
    static uint32_t fn##_runs;                                                            \
    void fn(ZBObjectBase* self, ZBObjectBase* other) {                                    \
        ++fn##_runs;                                                                      \
        frameClass frame;                                                                 \
        frame.EnterEvent(name, self, other);                                              \
        frame.Run();                                                                      \
    }                                                                                     \
    static const CompiledCodeRegistrar fn##_registrar(name, static_cast<KwlEventRoutine>(fn), &fn##_runs)

#define KWL_ROUTINE_WITH_(fn, name, frameClass, parameters)                               \
    static uint32_t fn##_runs;                                                            \
    RValue* fn(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv) { \
        ++fn##_runs;                                                                      \
        frameClass frame;                                                                 \
        frame.EnterScript(name, self, other, result, argc, argv, parameters);             \
        frame.Run();                                                                      \
        return result;                                                                    \
    }                                                                                     \
    static const CompiledCodeRegistrar fn##_registrar(name, static_cast<KwlRoutine>(fn), &fn##_runs)

// A room routine (KWL_ROOM) or instance creation routine (KWL_ROOM_CC; _AT
// when its first statement stands on line start, _FRAME when its body is
// Run of a frame class, which opens with Lines()). Lines count within the
// routine (see RoutineLines).
#define KWL_CREATION_WITH_(fn, frameClass, file, first, start)                            \
    static uint32_t fn##_runs;                                                            \
    void fn(ZBObjectBase* self, ZBObjectBase* other) {                                    \
        ++fn##_runs;                                                                      \
        frameClass frame;                                                                 \
        frame.EnterCreation(#fn, self, other, file, first, start);                        \
        frame.Run();                                                                      \
    }                                                                                     \
    static const CompiledCodeRegistrar fn##_registrar(#fn, static_cast<KwlEventRoutine>(fn), &fn##_runs)
#define KWL_ROOM(fn)                                                                      \
    KWL_BODY_(fn)                                                                         \
    KWL_CREATION_WITH_(fn, fn##_Body, __builtin_FILE(), __LINE__, 0);                     \
    void fn##_Body::Run()
#define KWL_ROOM_CC(fn) KWL_ROOM_CC_AT(fn, 1)
#define KWL_ROOM_CC_AT(fn, start)                                                         \
    KWL_BODY_(fn)                                                                         \
    KWL_CREATION_WITH_(fn, fn##_Body, __builtin_FILE(), __LINE__, start);                 \
    void fn##_Body::Run()
#define KWL_ROOM_CC_FRAME(fn, frameClass) KWL_CREATION_WITH_(fn, frameClass, nullptr, 0, 1)

#define KWL_EVENT(fn) KWL_EVENT_NAMED(fn, #fn)
#define KWL_EVENT_NAMED(fn, name)                                                         \
    KWL_BODY_(fn)                                                                         \
    KWL_EVENT_WITH_(fn, name, fn##_Body);                                                 \
    void fn##_Body::Run()

#define KWL_ROUTINE(fn, parameters) KWL_ROUTINE_NAMED(fn, #fn, parameters)
#define KWL_ROUTINE_NAMED(fn, name, parameters)                                           \
    KWL_BODY_(fn)                                                                         \
    KWL_ROUTINE_WITH_(fn, name, fn##_Body, parameters);                                   \
    void fn##_Body::Run()

#define KWL_CONSTRUCTOR(fn, parameters)                                                   \
    KWL_BODY_(fn)                                                                         \
    static uint32_t fn##_runs;                                                            \
    RValue* fn(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv) { \
        ++fn##_runs;                                                                      \
        fn##_Body frame;                                                                  \
        frame.EnterConstructor(#fn, self, other, result, argc, argv, parameters, fn);     \
        frame.Run();                                                                      \
        return result;                                                                    \
    }                                                                                     \
    static const CompiledCodeRegistrar fn##_registrar(#fn, static_cast<KwlRoutine>(fn), &fn##_runs); \
    void fn##_Body::Run()

// A method defined inside constructor (the script's name, a string literal),
// the n-th function of its file: ident is its C++ name, method its name.
#define KWL_METHOD(ident, method, n, constructor, parameters)                            \
    KWL_ROUTINE_NAMED(ident, "kwl_Script_" method "@anon@" #n "@" constructor "@" constructor, parameters)

// Routines whose body is Run of a frame class of the game's.
#define KWL_EVENT_FRAME(fn, frameClass) KWL_EVENT_WITH_(fn, #fn, frameClass)
#define KWL_ROUTINE_FRAME(fn, frameClass, parameters) KWL_ROUTINE_WITH_(fn, #fn, frameClass, parameters)
// A method (named as KWL_METHOD names it) whose body is Run of a frame class.
#define KWL_METHOD_FRAME(ident, method, n, constructor, frameClass, parameters) \
    KWL_ROUTINE_WITH_(ident, "kwl_Script_" method "@anon@" #n "@" constructor "@" constructor, frameClass, parameters)

// try/catch of game code: KWL_TRY { ... } KWL_CATCH(e) { ... }
#define KWL_TRY if (kwl::TryScope kwl_try_scope_; true) try
#define KWL_CATCH(e)                                            \
    catch (ZBKWLException & kwl_exception_) {                   \
        kwl_try_scope_.Catch(kwl_exception_);                   \
    }                                                           \
    if (kwl::Val e; kwl::TakeCaught(&e))
