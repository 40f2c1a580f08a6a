// The start-up group's lines without a window: read whole from [Startup], edited, written back
// numbered from 00 without gaps.
#pragma once

#include "model/settings.h"

#include <QString>
#include <vector>

namespace qxbar {

// "0#": at least two digits.
QString LineNumberText(int line);

// Every key of [Startup] in file order, each value parsed, then one empty line. The whole key
// list is read, however long: a line cut off here would be lost at the next save.
std::vector<ButtonAction> LoadStartupLines(const QString& iniPath);

// Inserts an empty line after current, which moves to it.
void AddStartupLine(std::vector<ButtonAction>& lines, int& current);
// Removes current (the only line stays as it is); the previous line becomes current.
void RemoveStartupLine(std::vector<ButtonAction>& lines, int& current);

// Rewrites [Startup] as one atomic change: the section deleted, then the lines whose action
// text is not empty as keys 00, 01 ... False when the file could not be written.
bool SaveStartupLines(std::vector<ButtonAction> lines, const QString& iniPath);

} // namespace qxbar
