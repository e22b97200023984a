// The command line: help, version, and the report and export of a design file.
#pragma once

#include <QSize>
#include <QStringList>
#include <QTextStream>

// The program's version, the project version of the build.
QString ProgramVersion();

// The plot picture's size when --plot-size is not given: the main window's
// plot area at its start geometry, so that the picture is the one that the
// window's "Curve" export gives after opening the design.
inline constexpr QSize kDefaultPlotSize{513, 374};

// Limit of each side of --plot-size, pixels: a far larger picture would only
// exhaust memory.
inline constexpr int kMaxPlotSide = 16384;

// What a run with args (program name first) needs: the main window, or the
// command line with a core application, or the command line with a GUI
// application for drawing (fonts), made on the "offscreen" platform.
enum class LaunchKind { Window, CommandLine, CommandLineDrawing };
LaunchKind LaunchKindOf(const QStringList& args);

// Runs --help, --version, "report" or "export" for args (program name first).
// Results go to out; error messages, one line each, and usage to err.
// Returns the exit status: 0 done, 1 the design could not be read or
// calculated or a file not written (the message names the file), 2 wrong
// usage. Drawing the plot picture needs a QGuiApplication.
int RunCommandLine(const QStringList& args, QTextStream& out, QTextStream& err);
