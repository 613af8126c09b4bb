// Kwl: the names game code declares, and their resolution at start-up.
//
// Every KWL_VAR, KWL_GLOBAL, KWL_BUILTIN and KWL_SCRIPT declaration is a
// static record that joins a process-wide list while static objects are
// constructed; nothing is allocated then. Kwl_ResolveNames walks the list once
// the runtime's tables are filled and gives each record its id.
#include <stdio.h>
#include <string.h>

#include "runner/base/Console.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Kwl.h"
#include "runner/code/Variable_BuiltIn.h"

namespace kwl {

NameList& Names() {
    static NameList list;
    return list;
}

Name::Name(const char* nameText, NameKind nameKind, const char* declaredIn, int declaredAt, NameList& list)
    : text(nameText),
      file(declaredIn),
      line(declaredAt),
      id(-1),
      routine(nullptr),
      kind(nameKind),
      slot(false),
      next(list.head) {
    list.head = this;
}

}  // namespace kwl

namespace {

using kwl::Name;
using kwl::NameKind;

const char* KindWord(NameKind kind) {
    switch (kind) {
    case NameKind::Variable: return "variable";
    case NameKind::Global: return "global";
    case NameKind::Builtin: return "built-in";
    case NameKind::Script: return "script";
    }
    return "name";
}

// instance_exists as compiled code calls it: the instance layer's direct
// form, not the registry row (Code_Instances.h).
RValue* InstanceExistsDirect(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv) {
    RValue none;
    Value_InitUndefined(&none);
    Value_InitReal(result, g_EventEntries.instanceExists(self, other, argc >= 1 ? argv[0] : &none) ? 1 : 0);
    return result;
}

// Resolves one name; null when it resolved, else why not.
const char* Resolve(Name* name) {
    name->id = -1;
    name->routine = nullptr;
    name->slot = false;
    if (name->text == nullptr || name->text[0] == '\0') return "empty name";
    int32_t id = -1;
    switch (name->kind) {
    case NameKind::Variable:
        id = Variable_FindIdByName(name->text);
        if (id < 0) id = Variable_GetMemberId(nullptr, name->text);
        break;
    case NameKind::Global: {
        id = Variable_FindOrAdd(name->text);
        const char* slotName = id >= 0 && id < kFirstScriptVariableId ? Variable_GetGlobalName(id) : nullptr;
        name->slot = slotName != nullptr && strcmp(slotName, name->text) == 0;
        break;
    }
    case NameKind::Builtin:
        if (!Function_FindIdByName(name->text, &id)) return "not registered";
        if (id >= kFunctionIdScriptBase) return "names a script or extension function, not a built-in";
        // Built-ins compiled code calls by their direct form.
        if (g_EventEntries.instanceExists != nullptr && strcmp(name->text, "instance_exists") == 0) {
            name->routine = InstanceExistsDirect;
        }
        break;
    case NameKind::Script: {
        if (!Function_FindIdByName(name->text, &id)) return "no such script";
        if (id < kFunctionIdScriptBase || id >= kFunctionIdExtensionBase) return "not a script";
        CScript* script = Script_Get(id - kFunctionIdScriptBase);
        const CompiledCodeRow* row = script != nullptr && script->code != nullptr ? script->code->compiledRow : nullptr;
        if (row == nullptr && script != nullptr && script->code != nullptr && script->code->bytecode != nullptr) {
            // Bytecode: calls go through the runtime to the interpreter.
            name->routine = nullptr;
            break;
        }
        if (row == nullptr || row->style != kRoutineStyleScript) return "has no compiled routine";
        // Calls go straight to the routine the script is bound to now.
        name->routine = reinterpret_cast<KwlRoutine>(row->routine);
        break;
    }
    }
    if (id < 0) return "not found";
    name->id = id;
    return nullptr;
}

// True when an earlier name of the list has the same kind and text and did
// not resolve either (it is named once in the message).
bool AlreadyNamed(const Name* head, const Name* name) {
    if (name->text == nullptr) return false;
    for (const Name* n = head; n != name; n = n->next) {
        if (n->id < 0 && n->kind == name->kind && n->text != nullptr && strcmp(n->text, name->text) == 0) return true;
    }
    return false;
}

void Append(TextBuffer* text, const char* piece) {
    auto n = static_cast<uint32_t>(strlen(piece));
    char* at = TextBuffer_Reserve(text, n);
    memcpy(at, piece, n + 1);
    text->length += n;
}

}  // namespace

bool Kwl_ResolveNameList(kwl::NameList& list) {
    TextBuffer message = {nullptr, 0, 0};
    int failed = 0;
    for (Name* name = list.head; name != nullptr; name = name->next) {
        const char* why = Resolve(name);
        if (why == nullptr || AlreadyNamed(list.head, name)) continue;
        if (failed++ == 0) Append(&message, "Game code names that do not resolve:\n");
        Append(&message, "  ");
        Append(&message, KindWord(name->kind));
        Append(&message, " ");
        Append(&message, name->text != nullptr ? name->text : "(null)");
        Append(&message, ": ");
        Append(&message, why);
        if (name->file != nullptr) {
            char where[32];
            snprintf(where, sizeof where, ":%d", static_cast<int>(name->line));
            Append(&message, " (declared at ");
            Append(&message, SourcePath_Display(name->file));
            Append(&message, where);
            Append(&message, ")");
        }
        Append(&message, "\n");
    }
    if (failed > 0) Console_Printf("%s", message.text);
    TextBuffer_Free(&message);
    return failed == 0;
}

bool Kwl_ResolveNames() { return Kwl_ResolveNameList(kwl::Names()); }
