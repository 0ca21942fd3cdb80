// What every file dialog of the program shares: Qt's own dialog, in French whatever the system's
// language, and listing files by their names alone.
#pragma once

class QFileDialog;

namespace pelvaro {

// Icons and types from names only: a dialog never opens the files it lists, so that a folder of
// special files (a FIFO, /proc/kmsg) never blocks it. Sizes, dates and column names in French.
void PreparerDialogueFichiers(QFileDialog& dialogue);

}  // namespace pelvaro
