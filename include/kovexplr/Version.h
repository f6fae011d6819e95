#pragma once
// The version of the component library in use (the project version, "0.1"),
// for hosts that check what they loaded.
extern "C" const char* kovexplr_version();
