#pragma once

class QWidget;

namespace Online {

// Shows a window modelessly and brings it forward, also when it sits in a sub-window of the frame.
void mostraFinestra(QWidget *window);

}  // namespace Online
