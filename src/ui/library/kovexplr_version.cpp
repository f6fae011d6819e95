// The component library's own entry: its version, for hosts that check it.
extern "C" const char* kovexplr_version() { return KOVEXPLR_VERSION; }
