// Kwl: the layer game code is written in.
//
// Every object event, script, script file and room creation code of the game
// is a hand-written C++ routine with the compiled-routine signature, named as
// the code table names it (kwl_Object_<object>_<Event>_<n>, kwl_Script_<name>,
// kwl_GlobalScript_<file>, kwl_Room_<room>_Create,
// kwl_RoomCC_<room>_<n>_Create). This header makes such a routine read like the
// script it came from: one statement of logic per line.
//
//   #include "runner/code/Kwl.h"
//   using namespace kwl;
//
//   KWL_VAR(hp);                          // names, declared once per file and
//   KWL_VAR(speed_H);                     // resolved once at start-up
//   KWL_VAR(x);                           // built-in variables too
//   KWL_VAR(y);
//   KWL_GLOBAL(pause_All);
//   KWL_BUILTIN(instance_create_depth);
//   KWL_SCRIPT(player_Damage);
//   KWL_STRING(s_Hurt, "hurt");           // a constant string, built once
//   constexpr int32_t oEnemy = 4, oShot = 9;  // object indexes, from the game's asset table
//
//   KWL_EVENT(kwl_Object_oPlayer_Step_0) {
//       line(2); if (IsTrue(global[pause_All])) return;
//       line(3); self[speed_H] += 0.5;
//       line(4); for (auto enemy : With(oEnemy)) {
//       line(5);     if (Lt(self[hp], 1)) Call(player_Damage, other, 2);
//       line(6); }
//       line(7); Val shot = Call(instance_create_depth, self[x], self[y], 0, oShot);
//   }
//
//   KWL_ROUTINE(kwl_Script_player_Damage, 2) {   // (target, amount = 1)
//       line(1); Val target = arg(0);
//       line(2); Val amount = arg(1, 1);
//       line(3); Of(target)[hp] -= amount;
//       line(4); Return(Of(target)[hp]);
//   }
//
// The pieces:
// - Routines. KWL_EVENT(fn) defines an object event or room routine (self,
//   other); KWL_ROUTINE(fn, parameters) a script or method routine (self, other,
//   result, argc, argv) with its declared parameter count; KWL_CONSTRUCTOR(fn,
//   parameters) a constructor, which sets up its new struct first. The *_NAMED
//   forms take a code-table name that is no C++ identifier (methods:
//   "kwl_Script_<method>@<routine>"). Each registers itself in the compiled-code
//   table before main, so the runner binds it to the package's code entries.
//   The body runs inside a frame that pushes the routine's stack-trace record,
//   sets the current array owner, builds the argument frame and undoes all of
//   it on every way out, exceptions included. line(n) stores the source line
//   before a statement; error reports and the call stack show it.
// - Names. KWL_VAR (instance variables and struct members, built-in variables
//   included), KWL_GLOBAL, KWL_BUILTIN and KWL_SCRIPT declare a name once per
//   file (the *_AS forms give the C++ name separately, for names that clash).
//   Kwl_ResolveNames resolves every declaration at start-up and refuses to
//   start, naming every name that does not resolve, so no call ever goes
//   through an unresolved id.
// - Values. Val holds one script value and frees it on scope exit; copies and
//   assignments follow the runtime's rules. Arithmetic (+ - * / %, unary -)
//   runs the runtime's operators. Truth and comparison go through the runtime
//   too: IsTrue (above 0.5 is true), Eq/Ne/Lt/Le/Gt/Ge (numbers equal within
//   the runtime epsilon). Never compare doubles with ==.
// - Access. self[v], other[v], global[g], Of(target)[v] (other, an object
//   index, an instance id, a struct, all; a missing instance is reported) and
//   value[v] for a struct or instance held in a Val are proxies: reading one
//   gives the value ("not set before reading it" when unset), assigning one
//   writes through the runtime's setter, so built-in variables run their
//   setters. [i] after any of them is an array element, copied on write when
//   shared; any depth of [i][j]... works.
// - with. for (auto inst : With(target)) runs the body with self set to each
//   target and other to the outer self; break, return and exceptions put self
//   and other back. Targets: self, other, all, noone, an object index, an
//   instance id, a struct or instance value.
// - Calls. Call(script, args...) calls a script through the code table;
//   Call(builtin, args...) a built-in by registry index; CallMethod(method,
//   args...) a method value; New(constructor, args...) constructs a struct.
//   Inside a script, arg(i) is argument i (undefined when not given) and
//   arg(i, default) applies the script's default to a missing one; argc() is
//   the number given. Return(v) sets the result.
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

#include <stdint.h>

#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Value.h"

class ZBObjectBase;

namespace kwl {

class Val;
class Ref;
class Scope;
class Str;
class WithTarget;

// ---- names ----

enum class NameKind : uint8_t {
    Variable,  // instance variable or struct member; built-in variables too
    Global,    // global variable
    Builtin,   // built-in routine (registry row)
    Script,    // script with a compiled routine
};

class Name;
// A list of declared names. Every KWL_* declaration joins Names(); tests may
// keep lists of their own.
struct NameList {
    Name* head = nullptr;
};
NameList& Names();

// One declared name and what it resolved to.
class Name {
public:
    Name(const char* text, NameKind kind, NameList& list = Names());
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;

    const char* text;  // the name as game code spells it
    int32_t id;        // variable id, global slot or id, registry row, script function id; -1 unresolved
    NameKind kind;
    bool slot;         // globals: id is a slot of the global object's slot array
    Name* next;        // next declaration of the list
};

struct Var : Name {
    explicit Var(const char* text, NameList& list = Names()) : Name(text, NameKind::Variable, list) {}
};
struct Global : Name {
    explicit Global(const char* text, NameList& list = Names()) : Name(text, NameKind::Global, list) {}
};
struct Builtin : Name {
    explicit Builtin(const char* text, NameList& list = Names()) : Name(text, NameKind::Builtin, list) {}
};
struct Script : Name {
    explicit Script(const char* text, NameList& list = Names()) : Name(text, NameKind::Script, list) {}
};

// A constant string of the game: one static string value, built on first use
// and kept for the whole run.
class Str {
public:
    explicit constexpr Str(const char* text) : m_text(text) {}
    Str(const Str&) = delete;
    Str& operator=(const Str&) = delete;
    const RValue* get() const {
        if (m_value.kind != VALUE_STRING) Build();
        return &m_value;
    }
    const char* text() const { return m_text; }

private:
    void Build() const;
    const char* m_text;
    mutable RValue m_value{{0}, 0, VALUE_UNSET};
};

// Targets of with and Of that have no object of their own.
constexpr int32_t all = -3;
constexpr int32_t noone = -4;

// ---- arguments ----

// Any operand or argument, seen as one script value for the length of one
// expression: numbers and bools inline, a Val, constant string or RValue in
// place, a proxy read into its own storage. C++ text is refused: declare
// constant strings with KWL_STRING.
class In {
public:
    In() : m_value{{0}, 0, VALUE_UNDEFINED}, m_ptr(&m_value) {}
    In(double d) : m_ptr(&m_value) { SetReal(d); }
    In(int i) : m_ptr(&m_value) { SetReal(i); }
    In(bool b) : m_ptr(&m_value) { Value_InitBool(&m_value, b); }
    In(ZBObjectBase* object) : m_ptr(&m_value) { Value_InitObject(&m_value, object); }
    In(const Val& v);
    In(const Str& s) : m_ptr(const_cast<RValue*>(s.get())) {}
    In(const RValue* v) : m_ptr(const_cast<RValue*>(v)) {}
    In(const Ref& r);
    In(const Scope& s);
    In(const WithTarget& t);
    In(const char*) = delete;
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
    Val(double d) { Value_InitReal(&v, d); }
    Val(int i) { Value_InitReal(&v, i); }
    Val(bool b) { Value_InitBool(&v, b); }
    Val(ZBObjectBase* object) { Value_InitObject(&v, object); }
    Val(const Str& s) { Value_CopyInto(&v, s.get()); }
    Val(const Ref& r);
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
    Val& operator=(const Ref& r);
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
    Val& operator=(const char*) = delete;

    Val& operator+=(const In& r);
    Val& operator-=(const In& r);
    Val& operator*=(const In& r);
    Val& operator/=(const In& r);

    // Element i of the array this holds.
    Ref operator[](const In& index);
    // Member name of the struct or instance this holds, or of the object
    // index or instance id it holds.
    Ref operator[](const Var& name) const;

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
// Conversions.
double ToReal(const In& v);
int32_t ToInt(const In& v);

// Arithmetic by the runtime's operators. A C++ int on the right is an integer
// literal (an int32 stays an int32); on the left it is a real.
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

// ---- access ----

// A variable or array element somewhere: on an object (self, other, a struct
// or an instance), on the global object, on an integer target (an object
// index, an instance id, all), or in a value of the game code (a Val or an
// argument), followed by up to kMaxDepth element indices. Reading gives its
// value; assigning writes through the runtime.
class Ref {
public:
    static constexpr int kMaxDepth = 4;
    enum class Where : uint8_t { Object, Global, Target, Slot };

    Ref(Where where, ZBObjectBase* object, int32_t id, int32_t target, RValue* slot, bool globalSlot)
        : m_object(object), m_slot(slot), m_id(id), m_target(target), m_where(where), m_globalSlot(globalSlot) {}
    Ref(const Ref&) = default;

    // Element index of this (an array).
    Ref operator[](const In& index) const;

    // Writes.
    Ref& operator=(const In& value);
    Ref& operator=(const Ref& value);
    Ref& operator+=(const In& r);
    Ref& operator-=(const In& r);
    Ref& operator*=(const In& r);
    Ref& operator/=(const In& r);
    Ref& operator++();
    Ref& operator--();
    // Member name of the struct or instance this holds.
    Ref operator[](const Var& name) const;

    // result (initialised) := the value; reports a value never set.
    void Read(RValue* result) const;
    void Write(const RValue* value) const;
    // The value itself when this is a whole value of the game code, else null.
    // (Only Slot references have a slot; testing it alone keeps this one load.)
    RValue* InPlace() const { return m_slot != nullptr && m_depth == 0 ? m_slot : nullptr; }

private:
    ZBObjectBase* m_object;
    RValue* m_slot;
    int32_t m_id;
    int32_t m_target;
    int32_t m_index[kMaxDepth] = {};
    Where m_where;
    bool m_globalSlot;
    uint8_t m_depth = 0;
};

// self or other of the running routine: [name] gives its variable.
class Scope {
public:
    explicit Scope(ZBObjectBase** slot) : m_slot(slot) {}
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    Ref operator[](const Var& name) const { return Ref(Ref::Where::Object, *m_slot, name.id, 0, nullptr, false); }
    ZBObjectBase* get() const { return *m_slot; }

private:
    ZBObjectBase** m_slot;
};

// The global object: [name] gives a global variable.
class GlobalScope {
public:
    Ref operator[](const Global& name) const {
        return Ref(Ref::Where::Global, nullptr, name.id, 0, nullptr, name.slot);
    }
};

// Another target, for Of(target)[name].
class Target {
public:
    explicit Target(Ref::Where where, ZBObjectBase* object, int32_t target)
        : m_object(object), m_target(target), m_where(where) {}
    Ref operator[](const Var& name) const { return Ref(m_where, m_object, name.id, m_target, nullptr, false); }

private:
    ZBObjectBase* m_object;
    int32_t m_target;
    Ref::Where m_where;
};

// ---- with ----

// What a `with` pass runs on (inside the body, self is the same object):
// inst[name] is its variable. Variables of this type may go unused.
class __attribute__((unused)) WithTarget {
public:
    explicit WithTarget(ZBObjectBase* object) : m_object(object) {}
    Ref operator[](const Var& name) const { return Ref(Ref::Where::Object, m_object, name.id, 0, nullptr, false); }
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

// The state of one KWL_TRY: the GC root stack depth at its start.
class TryScope {
public:
    TryScope();
    TryScope(const TryScope&) = delete;
    TryScope& operator=(const TryScope&) = delete;
    // Restores the root stack and keeps the caught value for TakeCaught.
    void Catch(ZBKWLException& exception);

private:
    int m_rootDepth;
};
// Moves the value the last Catch kept into e; false when there is none.
bool TakeCaught(Val* e);

// ---- the frame of a routine ----

// What a routine body sees: self, other, global, its arguments and result,
// and the calls. Constructing it runs the entry protocol of a compiled routine
// and destroying it the exit protocol.
class Frame {
public:
    // An object event or room routine.
    Frame(const char* name, ZBObjectBase* self, ZBObjectBase* other);
    // A script routine with declared parameters.
    Frame(const char* name, ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv,
          int declared);
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    ~Frame();

    // The source line of the next statement.
    void line(int32_t n) { m_record.line = n; }

    // Argument i (an error beyond the frame); with a default, a missing or
    // undefined argument takes it first.
    Ref arg(int32_t i) {
        if (static_cast<uint32_t>(i) < static_cast<uint32_t>(m_argumentCount)) {
            return Ref(Ref::Where::Slot, nullptr, 0, 0, m_arguments[i], false);
        }
        return MissingArgument(i);
    }
    Ref arg(int32_t i, const In& defaultValue);
    // The number of arguments the caller gave.
    int32_t argc() const { return m_given; }
    // result := v (scripts; ignored in events).
    void Return(const In& v);

    // Variables of another target: other, an object index, an instance id,
    // all, a struct or an instance; -1 and -2 mean self and other.
    Target Of(const In& target) const;

    // `with`: for (auto inst : With(target)) { ... }.
    WithRange With(const In& target) { return WithRange(&m_self, &m_other, target.ptr()); }

    // Calls. Arguments are anything In takes.
    template <class... A>
    Val Call(const kwl::Script& script, const A&... a) {
        return WithArguments([&](int argc, RValue** args) { return CallScript(script, argc, args); }, a...);
    }
    template <class... A>
    Val Call(const kwl::Builtin& builtin, const A&... a) {
        return WithArguments([&](int argc, RValue** args) { return CallBuiltin(builtin, argc, args); }, a...);
    }
    template <class... A>
    Val CallMethod(const In& method, const A&... a) {
        return WithArguments([&](int argc, RValue** args) { return CallMethodValue(method, argc, args); }, a...);
    }
    // The constructor's id goes first, then the arguments.
    template <class... A>
    Val New(const kwl::Script& constructor, const A&... a) {
        return WithArguments([&](int argc, RValue** args) { return NewStruct(argc, args); }, constructor.id, a...);
    }

    // A new plain struct; a method value for routine bound to self.
    Val Struct() const;
    Val Method(KwlRoutine routine) const;
    // Throws v as a script exception.
    [[noreturn]] void Throw(const In& v) const;

    // The runtime's frame state, for tests and the routine macros.
    ZBObjectBase* selfObject() const { return m_self; }
    ZBObjectBase* otherObject() const { return m_other; }
    // First step of a constructor: sets up self as a struct made by new.
    void EnterConstructor(KwlRoutine routine);

protected:
    // Sees each argument as an In for the length of the call and hands their
    // pointers to call. One spare entry keeps the arrays non-empty.
    template <class F, class... A>
    static Val WithArguments(const F& call, const A&... a) {
        const In in[] = {In(a)..., In()};
        RValue* args[sizeof...(A) + 1];
        for (size_t i = 0; i < sizeof...(A); ++i) args[i] = in[i].ptr();
        return call(static_cast<int>(sizeof...(A)), args);
    }
    Ref MissingArgument(int32_t i);
    Val CallScript(const kwl::Script& script, int argc, RValue** args);
    Val CallBuiltin(const kwl::Builtin& builtin, int argc, RValue** args);
    Val CallMethodValue(const In& method, int argc, RValue** args);
    Val NewStruct(int argc, RValue** args);

    ZBObjectBase* m_self;
    ZBObjectBase* m_other;
    RValue* m_result;
    RValue** m_arguments;  // the frame's pointers, or the caller's when none was built
    int32_t m_argumentCount;
    int32_t m_given;
    StackTraceRecord m_record;
    ArgFrame m_frame;
    // Storage of the argument frame of most scripts, so a call allocates nothing.
    static constexpr int kInlineArguments = 6;
    alignas(RValue) unsigned char m_frameStorage[ArgFrame_Bytes(kInlineArguments)];
    ZBObjectBase* m_savedOwner;
    RValue** m_savedArguments;
    int32_t m_savedArgumentCount;
    int32_t m_savedGiven;

public:
    // self, other and global as the body names them.
    const Scope self{&m_self};
    const Scope other{&m_other};
    const GlobalScope global{};
};

}  // namespace kwl

// ---- start-up ----

// Installs the runtime's call-backs (the text form's toString caller).
void Kwl_InitRuntime();
// Resolves every declared name. When any does not resolve, prints one message
// naming each of them and answers false: start-up must then stop.
bool Kwl_ResolveNames();
bool Kwl_ResolveNameList(kwl::NameList& list);

// ---- declarations ----

#define KWL_VAR(name) static kwl::Var name(#name)
#define KWL_VAR_AS(ident, text) static kwl::Var ident(text)
#define KWL_GLOBAL(name) static kwl::Global name(#name)
#define KWL_GLOBAL_AS(ident, text) static kwl::Global ident(text)
#define KWL_BUILTIN(name) static kwl::Builtin name(#name)
#define KWL_BUILTIN_AS(ident, text) static kwl::Builtin ident(text)
#define KWL_SCRIPT(name) static kwl::Script name(#name)
#define KWL_SCRIPT_AS(ident, text) static kwl::Script ident(text)
#define KWL_STRING(ident, text) static const kwl::Str ident(text)

// ---- routines ----

// The frame type of routine fn: its body is the member Run.
#define KWL_BODY_(fn)                                                                     \
    namespace {                                                                           \
    struct fn##_Body final : kwl::Frame {                                                 \
        using kwl::Frame::Frame;                                                          \
        void Run();                                                                       \
    };                                                                                    \
    }

#define KWL_EVENT(fn) KWL_EVENT_NAMED(fn, #fn)
#define KWL_EVENT_NAMED(fn, name)                                                         \
    KWL_BODY_(fn)                                                                         \
    void fn(ZBObjectBase* self, ZBObjectBase* other) {                                    \
        fn##_Body frame(name, self, other);                                               \
        frame.Run();                                                                      \
    }                                                                                     \
    static const CompiledCodeRegistrar fn##_registrar(name, static_cast<KwlEventRoutine>(fn)); \
    void fn##_Body::Run()

#define KWL_ROUTINE(fn, parameters) KWL_ROUTINE_NAMED(fn, #fn, parameters)
#define KWL_ROUTINE_NAMED(fn, name, parameters)                                           \
    KWL_BODY_(fn)                                                                         \
    RValue* fn(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv) { \
        fn##_Body frame(name, self, other, result, argc, argv, parameters);               \
        frame.Run();                                                                      \
        return result;                                                                    \
    }                                                                                     \
    static const CompiledCodeRegistrar fn##_registrar(name, static_cast<KwlRoutine>(fn)); \
    void fn##_Body::Run()

#define KWL_CONSTRUCTOR(fn, parameters)                                                   \
    KWL_BODY_(fn)                                                                         \
    RValue* fn(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv) { \
        fn##_Body frame(#fn, self, other, result, argc, argv, parameters);                \
        frame.EnterConstructor(fn);                                                       \
        frame.Run();                                                                      \
        return result;                                                                    \
    }                                                                                     \
    static const CompiledCodeRegistrar fn##_registrar(#fn, static_cast<KwlRoutine>(fn));  \
    void fn##_Body::Run()

// try/catch of game code: KWL_TRY { ... } KWL_CATCH(e) { ... }
#define KWL_TRY if (kwl::TryScope kwl_try_scope_; true) try
#define KWL_CATCH(e)                                            \
    catch (ZBKWLException & kwl_exception_) {                   \
        kwl_try_scope_.Catch(kwl_exception_);                   \
    }                                                           \
    if (kwl::Val e; kwl::TakeCaught(&e))
