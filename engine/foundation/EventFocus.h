#pragma once

#include "engine/foundation/Event.h"

namespace engine {

namespace ui {
class Widget;
}

// A widget handing the focus to another; lives for one dispatch.
class EventFocus : public Event {
public:
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus);
    ~EventFocus() override;

    ui::Widget* getWidgetGetFocus() const { return widgetGetFocus_; }
    ui::Widget* getWidgetLoseFocus() const { return widgetLoseFocus_; }

private:
    ui::Widget* widgetGetFocus_;   // weak: lives in the scene graph
    ui::Widget* widgetLoseFocus_;  // weak: lives in the scene graph
};

}  // namespace engine
