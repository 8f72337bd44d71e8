// Pen reports from Qt's tablet events on one widget.
#pragma once

#include <QObject>

#include "Roles.h"

class QTabletEvent;
class QWidget;

namespace platform {

// Watches the widget's tablet events and delivers each as a packet. The events are
// accepted, so Qt makes no mouse events of them: a pen stroke never clicks.
class QtTabletInput : public QObject, public TabletInput {
  public:
    explicit QtTabletInput(QWidget* widget);
    ~QtTabletInput() override;

    // The packet of an event over the widget: the global position over the virtual
    // desktop, the pressure scaled to 0..1023, the widget's rectangle on the screen.
    static TabletPacket PacketOf(const QTabletEvent& event, const QWidget& widget);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* widget_;
};

}  // namespace platform
