// The macros of a name table: a file of lines such as
//
//   VAR(speed_H)                     // an instance variable or struct member
//   VAR_PRIV(input_error)            // "__input_error", spelled input_error_
//   VAR_AS(default_, "default")      // a name that is a C++ keyword
//   GLOBAL(pause_All)                // global.pause_All, used as g::pause_All
//   GLOBAL_PRIV(input)               // global.__input, used as g::input_
//   SCRIPT(player_Damage)            // a script, called by its plain name
//   SCRIPT_PRIV(input_trace)         // "__input_trace", called as input_trace_
//   BUILTIN(instance_create_depth)   // a built-in, called as fn::instance_create_depth
//
// that declares every name of a game once. A table is read twice: its header
// defines KWL_TABLE_DECLARE, includes this file, the table and KwlTableEnd.h,
// which declares the names; one source file defines KWL_TABLE_DEFINE and does
// the same, which defines them, each recording the table's file and line for
// start-up's report of a name that does not resolve. Variables live in the
// namespace names, scripts in scripts, globals in g, built-ins in fn.
//
// No include guard: this file is read once per mode.
#include "runner/code/Kwl.h"

// The table's namespaces exist even when a kind has no entries yet.
namespace names {}
namespace scripts {}
namespace g {}
namespace fn {}

#if defined(KWL_TABLE_DECLARE)
#define KWL_TABLE_ENTRY_(space, type, ident, text) \
    namespace space {                              \
    extern type ident;                             \
    }
#elif defined(KWL_TABLE_DEFINE)
#define KWL_TABLE_ENTRY_(space, type, ident, text) \
    namespace space {                              \
    type ident(text);                              \
    }
#else
#error "define KWL_TABLE_DECLARE or KWL_TABLE_DEFINE before including KwlTable.h"
#endif

#define VAR(name) KWL_TABLE_ENTRY_(names, kwl::Var, name, #name)
#define VAR_PRIV(name) KWL_TABLE_ENTRY_(names, kwl::Var, name##_, "__" #name)
#define VAR_AS(ident, text) KWL_TABLE_ENTRY_(names, kwl::Var, ident, text)
#define GLOBAL(name) KWL_TABLE_ENTRY_(g, kwl::Global, name, #name)
#define GLOBAL_PRIV(name) KWL_TABLE_ENTRY_(g, kwl::Global, name##_, "__" #name)
#define SCRIPT(name) KWL_TABLE_ENTRY_(scripts, kwl::Script, name, #name)
#define SCRIPT_PRIV(name) KWL_TABLE_ENTRY_(scripts, kwl::Script, name##_, "__" #name)
#define BUILTIN(name) KWL_TABLE_ENTRY_(fn, kwl::Builtin, name, #name)
