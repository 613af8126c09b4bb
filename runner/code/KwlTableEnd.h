// Ends the reading of a name table begun with KwlTable.h.
#undef KWL_TABLE_ENTRY_
#undef VAR
#undef VAR_PRIV
#undef VAR_AS
#undef GLOBAL
#undef GLOBAL_PRIV
#undef SCRIPT
#undef SCRIPT_PRIV
#undef BUILTIN
#undef KWL_TABLE_DECLARE
#undef KWL_TABLE_DEFINE
