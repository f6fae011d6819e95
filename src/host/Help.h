#pragma once
// Context help: topic numbers from menu and tool positions, showing a topic
// through the kernel and placing the help window through the desktop.
#include <cstdint>
#include <string>

#include "host/Presentation.h"
#include "host/Services.h"

namespace kov::host {

inline constexpr const char* kHelpPositionCommand = "PositionWindow(600, 150, 400, 800, 1, \"main\")";
// Kernel system table 12 holds the help mode as a 4-byte value at offset 2044.
inline constexpr int32_t kHelpModeTable = 12;
inline constexpr int32_t kHelpModeOffset = 2044;

// Topic of (menu, submenu, tool, subtool); 0 when a needed position is 0.
int32_t helpTopicNumber(int32_t menu, int32_t subMenu, int32_t tool, int32_t subTool);
// The texts of the violated limits separated by a blank; "" within the limits.
std::string helpLimitMessage(const Services& services, int32_t menu, int32_t subMenu, int32_t tool, int32_t subTool);
// The help mode the kernel publishes (0 off).
int32_t helpMode(Services& services);

// Sets the current help topic (limits reported instead) and shows it when the
// help mode is on or forced.
void HelpContext(Services& services, Presentation& presentation, int16_t menu, int16_t subMenu, int16_t tool,
                 int16_t subTool, bool force);
// Shows the current help topic (Ctrl+F1).
void ContextHelp(Services& services, const Presentation& presentation);
void positionHelpWindow(Services& services, const Presentation& presentation);
// Tells the help engine to quit for the explorer's help file.
void quitHelp(Services& services, const Presentation& presentation);

}  // namespace kov::host
