#pragma once

// Registers the windows of the time-report and case prints with the window registry.
void registerAnalysesWindows();
