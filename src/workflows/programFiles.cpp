/*
 * Decides where a run reads and writes its files. locateProgramFiles gathers the facts around the
 * executable into a ProgramPlace, chooseProgramFiles turns them into folders, and the write folder
 * is then made.
 */
#include "workflows/programFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace workflows {

ProgramFiles chooseProgramFiles(const ProgramPlace& place)
{
    // Only an uninstalled program in a writable folder keeps everything beside its executable.
    if (place.installedDataFolder.isEmpty() && place.programFolderWritable)
        return ProgramFiles::allIn(place.programFolder);
    // An uninstalled program in a read-only folder still reads from its own folder.
    const QString readFolder = place.installedDataFolder.isEmpty() ? place.programFolder : place.installedDataFolder;
    return {place.userDataFolder, readFolder, place.homeFolder};
}

ProgramFiles locateProgramFiles(const QString& programFolder)
{
    // The install rules put the data folder at this place relative to the executable.
    const QString dataFolder = QDir::cleanPath(programFolder + "/" + QStringLiteral(QUORLINE_DATA_FROM_BIN));
    ProgramPlace place;
    place.programFolder = programFolder;
    place.programFolderWritable = QFileInfo(programFolder).isWritable();
    // Empty marks the program as not installed.
    place.installedDataFolder = QFileInfo(dataFolder).isDir() ? dataFolder : QString();
    place.userDataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    place.homeFolder = QDir::homePath();
    ProgramFiles files = chooseProgramFiles(place);
    // The program folder already exists; the per-user folder may not.
    if (files.writeFolder != programFolder)
        QDir().mkpath(files.writeFolder);
    return files;
}

}  // namespace workflows
