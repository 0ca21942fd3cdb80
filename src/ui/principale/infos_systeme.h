// Finding and starting the system's system-information program.
#pragma once

#include <QStringList>

namespace pelvaro {

// Programs tried in this order on the PATH (Linux desktops).
QStringList ProgrammesInfosSysteme();

// Starts the program without waiting for it; false when none is found or it fails to start.
bool LancerInfosSysteme();

}  // namespace pelvaro
