#pragma once

namespace DAL {
struct DbError;
}

// Registers the windows of the shared controls (the picker window "HelpDialog") with the
// window registry.
void registerControlsWindows();

namespace Controls {
// The box of a failed query, as the data layer shows it for a failed command; for the controls'
// own event handlers, which let no error escape into the event loop.
void showQueryError(const DAL::DbError &error);
}  // namespace Controls
