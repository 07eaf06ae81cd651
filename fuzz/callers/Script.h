#pragma once

// The script a hostile engine caller plays: what it makes, what it does between frames, and
// what it does inside the engine's call-outs. Any bytes decode to a script (missing bytes read
// as zero), so a fuzzer can mutate the bytes freely; the printer turns a script into the
// readable list of steps that a test row carries beside its bytes. Nothing here touches the
// engine: the interpreter (World) gives the steps their meaning.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace callers {

// What a Make step builds. Each kind is a hostile subclass of the engine class it names; the
// composite kinds build their parts hostile too (a menu's items, a multiplex's layers, a
// toggle's sub-items, a list's items, a page view's pages, a table's cells).
enum class Kind : uint8_t {
    Node,
    Scene,
    Layer,
    LayerColor,
    LayerGradient,
    LayerMultiplex,
    Menu,
    MenuItemLabel,
    MenuItemFont,
    MenuItemSprite,
    MenuItemToggle,
    Sprite,
    SpriteBatchNode,
    DrawNode,
    LabelTTF,
    LabelBMFont,
    LabelCharMap,
    LabelSystemFont,
    LabelAtlas,
    Scale9Sprite,
    ProtectedNode,
    Camera,
    Widget,
    Layout,
    ExtensionScrollView,
    WidgetScrollView,
    ListView,
    PageView,
    PageViewIndicator,
    ScrollViewBar,
    TableView,
    TextEditBox,
    TransitionFade,
    Component,
    LayoutComponent,  // onto its parent, as the component it is
    LabelLetter,      // a letter of the label named as the parent, taken and held
    Count
};

// The call-outs in which an armed caller acts. Each names a family of engine calls into
// caller code: every override a subclass may have, and every callback, listener, delegate,
// data source and component hook the engine keeps.
enum class Hook : uint8_t {
    Enter,          // onEnter
    Entered,        // onEnterTransitionDidFinish
    Leaving,        // onExitTransitionDidStart
    Exit,           // onExit
    Cleanup,        // cleanup
    Update,         // update (per-frame), a scheduled timer's selector, and the idle check of a
                    // per-frame update (asked by the tick and by the frame driver)
    Draw,           // draw
    Visit,          // visit
    Color,          // updateDisplayedColor, updateDisplayedOpacity, updateColor
    Size,           // setContentSize, and a widget's onSizeChanged
    Layout,         // a layout's doLayout
    Touch,          // the touch handlers a touch listener calls, and a widget's intercept
    Key,            // the key handlers a keyboard listener calls
    ActionStart,    // an acting action's startWithTarget
    ActionStep,     // an acting action's update
    ActionStop,     // an acting action's stop
    CallFunc,       // a function action
    ItemSelect,     // a menu item's selected and unselected
    ItemActivate,   // a menu item's activate and its callback
    Component,      // a component's onAdd, onRemove, onEnter, onExit and update
    DataSource,     // a table's data source: count, sizes, cells
    TableDelegate,  // a table's delegate: touched, highlight, unhighlight, recycle, scroll
    WidgetEvent,    // a widget's click and touch callbacks, list and scroll view events
    Focus,          // a widget's focus callbacks (onFocusChanged, onNextFocusedWidget)
    Scroll,         // scroll-view delegates and a widget scroll view's container move
    EditBox,        // an edit box's delegate
    Destroy,        // the destructor run by the last release
    Listener,       // a listener a caller added itself: custom, touch, keyboard, acceleration
                    // or focus, bound to a node or at a fixed priority
    Tween,          // a tween's delegate: the value it hands on each step
    RenderCommand,  // a render command the node's draw queued, run by the renderer
    TextureLoaded,  // the callback of an image the texture cache loads asynchronously
    Count
};

// Where a step finds the node it works on. The relative forms start from the node whose hook
// is running (at the top level, from the object made last); a named object is one a top-level
// Make step built, numbered in the order of the steps (n0 is the scene the script starts in).
struct Ref {
    enum class Form : uint8_t {
        Self,
        Parent,
        Grandparent,
        Sibling,
        Child,
        RunningScene,
        Named,
        NamedChild
    };
    Form form = Form::Self;
    int named = 0;  // Named, NamedChild
    int child = 0;  // NamedChild: which child of the named node
};

enum class Op : uint8_t {
    Make,     // build a kind, into a parent
    Add,      // add a child to a parent (or as a protected child)
    Remove,   // take a node out of its parent, or empty a node
    Reorder,  // change a z-order
    Set,      // a property: name, tag, visibility, opacity, colour, cascading, size, position
    Run,      // run an action shape on a node
    Time,     // schedule, unschedule, pause, resume, stop actions, clean up
    Touch,    // one finger, or two at once, through the GL view, as the window sends them
    Key,      // a key through the event dispatcher
    Focus,    // request focus or move it
    Use,      // what the kind offers: reload a table, push a list item, switch a multiplex...
    Scene,    // replace the scene (with or without a transition), set the notification node
    Frames,   // draw frames through the director's main loop
    End,      // end the director, or purge the caches it owns
    Arm,      // make a hook of a node act, before or after the base call
    Again,    // inside a hook: play the step that led here once more
    Service,  // the engine's services asked directly: timers, listeners, events, actions,
              // components
    Count
};

// A Use step's operation from this value up takes a widget's own parts (its protected
// children) out of the tree: all of them, one, or one the script then keeps, by the argument.
// The classes' own operations keep the values below, so other kinds decode as they did; on a
// node that is no widget, such a value is one of its class's own operations like any other.
constexpr int kTakeWidgetParts = 240;

struct Step {
    Op op = Op::Frames;
    Kind kind = Kind::Node;  // Make
    Ref a;                   // the node worked on (Make: the parent to add into)
    Ref b;                   // Add: the parent
    int x = 0;               // a small argument: z-order, property, shape, mode, count...
    int y = 0;               // a second argument
    int z = 0;               // a third argument
    int named = -1;          // Make at the top level: the number of the object it builds
    Hook hook = Hook::Enter;                // Arm
    bool after = false;                     // Arm: after the base call instead of before
    int times = 1;                          // Arm: how many calls act
    std::shared_ptr<const Step> act;        // Arm: what the armed hook does
};

// What an Op::Service step asks of the engine's services, by its x.
enum class Service : uint8_t {
    KeyedTimerEveryFrame,
    KeyedTimerThreeTimes,
    UnscheduleKeyedTimer,
    UpdateAtPriority,
    UnscheduleAll,
    PauseInScheduler,
    ResumeInScheduler,
    ListenBound,
    ListenFixed,
    TouchOneByOneBound,
    TouchAllAtOnceBound,
    TouchOneByOneFixed,
    DispatchCustom,
    RemoveListeners,
    PauseListeners,
    ResumeListeners,
    EnableDispatcher,
    RemoveCustomListeners,
    PauseActions,
    ResumeActions,
    RemoveEveryAction,
    AddComponent,
    RemoveComponent,
    RemoveAllComponents,
    PauseDirector,
    ResumeDirector,
    TimeScale,
    MultipleTouches,
    RunTween,
    LoadImageAsync,
    KeyboardBound,
    KeyboardFixed,
    AccelerationBound,
    AccelerationFixed,
    FocusBound,
    FocusFixed,
    DispatchAcceleration,
    IdleCheck,             // an idle check for its per-frame update, answering the argument
    TimerSetUpFromItself,  // a keyed timer whose call schedules the same key again
    AddComponentBack,      // inside a component's hook: that component added to the node
    AutoreleaseLoose,      // a plain object autoreleased (from a destructor, say)
    Count
};
constexpr int kServices = static_cast<int>(Service::Count);
// The argument a service step reads from its y: a name number (0 or 1), a priority or a scale.
int serviceArgument(const Step& step);

// A touch step's x: the phase (began, moved, ended, cancelled) plus 4 times the finger: finger
// 0, finger 1, or both fingers in one event.
constexpr int kFingers = 3;

struct Script {
    std::vector<Step> steps;
    int namedCount = 1;  // n0 is the starting scene
};

constexpr int kMaxSteps = 48;
// Acts run inside hooks, and an act may arm another hook: scripts nest at most this deep.
constexpr int kMaxArmDepth = 2;

// Any bytes decode; the bytes encode writes decode to the same script for as long as new ops,
// kinds, hooks and choices are only appended after the old ones, so stored findings and seeds
// keep their meaning when the fuzzer learns more (raw bytes a campaign wrote may not: every byte
// value already chose something).
Script decode(const uint8_t* data, size_t size);
inline Script decode(const std::vector<uint8_t>& bytes)
{
    return decode(bytes.data(), bytes.size());
}

// The bytes that decode to the script (the named numbers are the decoder's to give), so that
// seeds and test rows can be written as steps.
std::vector<uint8_t> encode(const Script& script);

// One line per step, acts indented under the Arm that installs them.
std::string print(const Script& script);
std::string describe(const Step& step);
const char* kindName(Kind kind);
const char* hookName(Hook hook);

// The printed form of bytes, for a test row or a finding: "0x01, 0x1f, ...".
std::string hexList(const std::vector<uint8_t>& bytes);

}  // namespace callers
