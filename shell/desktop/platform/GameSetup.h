// What the desktop program sets up around the game for a run: the writable folder, the bundled assets, and
// the network addresses (the development server for JSON requests, dynamic configuration, ads and images, or
// none), with a notice on the home screen and in the log when ads are off. Main thread only.
#pragma once

#include <string>

struct ProgramOptions;

namespace setup {

// The writable folder (made when missing) and the bundled assets with their font aliases. False when the
// folder cannot be made; told on standard error.
bool prepareFiles(const ProgramOptions& options, const std::string& assetsFolder);
// Before the game's services exist: the stored ad server address (the server's, or none).
void prepareServices(const ProgramOptions& options);
// Once the game has launched: the JSON, image and dynamic configuration addresses, and the ads notice.
void connectServices(const ProgramOptions& options);

// Follows the window's size: once the window has a new size and the home or board screen is current, the
// design is laid out on it. The home screen is rebuilt at the new scale; the board screen keeps its scale and
// game, takes the window's shape and lays itself out again, the view scaling it onto the window.
void followWindowSize();

// Leaves the splash for the board screen (a tutorial game on request) once the board's resources are loaded.
void openBoard(bool tutorial);

// The folder of the running program, with a trailing "/".
std::string programFolder();

}  // namespace setup
