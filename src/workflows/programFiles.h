#pragma once

#include <QString>

namespace workflows {

// Where this run keeps the files it writes ("paint.bmp", "Backimage.log") and
// finds the ones delivered with it ("test.bmp", "help_q.html").
struct ProgramFiles {
    QString writeFolder;
    QString readFolder;
    // Where the open and save dialogs start until the person has chosen a folder.
    QString dialogFolder;

    // Everything in one folder: a program run from its own writable folder.
    static ProgramFiles allIn(const QString& folder) { return {folder, folder, folder}; }
};

// What the start-up finds around the program.
struct ProgramPlace {
    QString programFolder;  // the folder of the executable
    bool programFolderWritable = false;
    QString installedDataFolder;  // share/quorline of an installed program; empty when not installed
    QString userDataFolder;  // the per-user data folder
    QString homeFolder;
};

// A program run from its own writable folder (a build, an unpacked copy)
// keeps everything there. An installed program never writes beside its
// executable, not even when it could (run by root): the package manager
// would leave such files behind. It writes into the per-user data folder and
// reads what was delivered from its installed data folder; so does a program
// in a folder it may not write, reading from its own folder.
ProgramFiles chooseProgramFiles(const ProgramPlace& place);

// Looks around the program in `programFolder` and decides, once at
// start-up. The per-user data folder is made when it is taken.
ProgramFiles locateProgramFiles(const QString& programFolder);

}  // namespace workflows
