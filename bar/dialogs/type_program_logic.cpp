// The type-in program window's rules that need no window.
#include "dialogs/type_program_logic.h"

#include "dialogs/selector_logic.h"
#include "model/shared_routines.h"
#include "platform/system/process.h"

namespace qxbar {

QString TypedStartDirectory(const QString& text, const QString& currentDirectory) {
    const CommandSplit split = SplitCommandLine(text);
    if (!split.ok() || split.arguments.isEmpty())
        return currentDirectory;
    const QString& program = split.arguments.first();
    // A relative name is found from the current directory, as typed; making its own
    // directory the start directory would look for it one level too deep.
    if (!program.startsWith(u'/'))
        return currentDirectory;
    QString directory, file;
    SplitPath(program, directory, file);
    return directory.isEmpty() ? currentDirectory : directory;
}

ButtonAction TypedAction(const QString& text, int mode, const QStringList& boxes,
                         const QString& currentDirectory) {
    ButtonAction action;
    action.Name = text;
    action.CommandLine = QuoteProgramWithBlanks(text, currentDirectory);
    action.StartDir = TypedStartDirectory(action.CommandLine, currentDirectory);
    action.RunMode = int16_t(mode);
    if (mode == RunCustom && boxes.size() == 4) {
        action.X = FieldNumber(boxes[0]);
        action.Y = FieldNumber(boxes[1]);
        action.Width = FieldNumber(boxes[2]);
        action.Height = FieldNumber(boxes[3]);
    }
    return action;
}

} // namespace qxbar
