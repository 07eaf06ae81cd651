// What the script can make and what it can do with each kind: hostile subclasses built the
// way their engine class's own create would build them, and the operations each class offers.

#include <string>
#include <vector>

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Camera.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerMultiplex.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/TTFConfig.h"
#include "engine/scene/TransitionFade.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/PageViewIndicator.h"
#include "engine/widgets/Scale9Sprite.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/ScrollViewBar.h"
#include "engine/widgets/TableView.h"
#include "engine/widgets/TableViewCell.h"
#include "engine/widgets/TextEditBox.h"
#include "engine/widgets/UIEditBoxImplIOS_objc.h"
#include "fuzz/callers/Hostile.h"
#include "fuzz/callers/World.h"

#ifndef PARVOLUX_CALLERS_TEXT_DATA
#error "PARVOLUX_CALLERS_TEXT_DATA names the folder of the text tests' bitmap font"
#endif

namespace callers {

using engine::Node;
using engine::Size;
using engine::Vec2;
namespace ext = engine::extension;
namespace ui = engine::ui;

namespace {

// A font every build machine has (scripts/install-deps installs it).
constexpr const char* kTrueTypeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The path is joined by literal concatenation, so PARVOLUX_CALLERS_TEXT_DATA must expand to a
// string literal, and the #error above stops the build when it is not defined at all.
constexpr const char* kBitmapFont = PARVOLUX_CALLERS_TEXT_DATA "/two-pages.fnt";
// Made sprites, labels, plain nodes and widgets are placed at this point, and the draw node's
// first line ends here.
const Vec2 kCentre(160.0f, 240.0f);

// A hostile object, autoreleased like the engine's create, counted before its initialiser
// runs (hooks called from the initialiser find no arms yet).
template <class T, class... Args>
T* born(Kind kind, Args&&... args)
{
    // The constructor gets the forwarded arguments: the draw node passes 2.0f through here, and
    // the scroll bar passes its view and a direction.
    auto* object = new T(std::forward<Args>(args)...);
    // The object goes to the autorelease pool before it is tracked, so an object that nothing
    // later adds or retains is freed by the pool. This includes objects whose initialiser failed.
    object->autorelease();
    // Until track runs, id_ is -1. Every fire, entering, exiting and destroyed call from this
    // object uses the id that World hands back here.
    object->track(kind);
    return object;
}

// An object whose initialiser failed is dropped, as its engine class's create would drop it
// (the pool frees it).
template <class T>
T* ready(T* object, bool initialised)
{
    // On failure, the object is not deleted here. It stays tracked and stays in the pool, and the
    // caller gets nullptr and must not add it anywhere.
    return initialised ? object : nullptr;
}

// Every plain node is an ActingTweenNode, counted as Kind::Node. Any tween run on it therefore
// reaches its tweenValueChanged as a Tween hook.
Node* plainNode(float width, float height)
{
    auto* node = born<ActingTweenNode>(Kind::Node);
    // The result of init is not checked. The node is sized and returned either way.
    node->init();
    // This goes through ActingNode's override, so the Size hook fires here, after track, and an
    // armed act can already run inside the maker.
    node->setContentSize(Size(width, height));
    return node;
}

// This uses the fire overload that takes a node rather than an id. A sender that is not a Node
// reaches fire as a null pointer after the dynamic_cast.
void fireOn(engine::Ref* sender, Hook hook)
{
    World::current().fire(dynamic_cast<Node*>(sender), hook, false);
}

// The callbacks a caller keeps on an item or widget: each is a hook of the object.
template <class Item>
void listenToItem(Item* item)
{
    // The lambda captures nothing and finds its object through the sender. The callback therefore
    // holds no pointer of its own to the item.
    item->setCallback([](engine::Ref* sender) { fireOn(sender, Hook::WidgetEvent); });
}

engine::MenuItemSprite* menuItem(const Vec2& position)
{
    // Both images are fresh plain nodes of 100 by 40, and the disabled image is null. The null
    // callback passed to the initialiser is replaced right after by listenToItem.
    auto* item = born<ActingItem<engine::MenuItemSprite>>(Kind::MenuItemSprite);
    item->initWithNormalSprite(plainNode(100, 40), plainNode(100, 40), nullptr, nullptr);
    listenToItem(item);
    // The position is relative to the menu that takes the item, so the two items of a menu sit 60
    // units either side of its origin.
    item->setPosition(position);
    return item;
}

// Widgets keep callbacks for clicks, touches and focus; all of them are hooks.
template <class W>
class Listening : public W {
public:
    using W::W;
    // widget() calls this only after init, sizing and setTouchEnabled, so the callbacks are set on
    // a widget that is already initialised.
    void listen()
    {
        // Both listeners are captureless and find the widget through the sender, like the item
        // callback.
        this->addClickEventListener([](engine::Ref* sender) { fireOn(sender, Hook::WidgetEvent); });
        this->addTouchEventListener([](engine::Ref* sender, ui::Widget::TouchEventType) {
            fireOn(sender, Hook::WidgetEvent);
        });
        // The engine's own focus handler, with the hooks around it.
        this->onFocusChanged = [this](ui::Widget* lost, ui::Widget* gained) {
            // The lambda holds the raw this of the widget that stores it in its own member. It
            // runs the engine's own onFocusChange between a before hook and an after hook, so an
            // act can run on either side of the focus change.
            World::current().fire(this, Hook::Focus, false);
            this->onFocusChange(lost, gained);
            World::current().fire(this, Hook::Focus, true);
        };
    }
};

// W is an acting class, and Listening<W> derives from it, so the returned W* is the made object. A
// failed init returns nullptr and leaves the object to the pool.
template <class W>
W* widget(Kind kind, const Size& size)
{
    auto* made = born<Listening<W>>(kind);
    if (!made->init()) {
        return nullptr;
    }
    made->setContentSize(size);
    // Touch is enabled on every made widget, so its touch listener can reach the ActingWidget
    // overrides.
    made->setTouchEnabled(true);
    made->listen();
    return made;
}

// The list items are 100 by 30 widgets with the same callbacks and hooks as any made widget. They
// fill layouts, list views and scroll views.
ui::Widget* listItem()
{
    return widget<ActingWidget<ui::Widget>>(Kind::Widget, Size(100, 30));
}

// Pages are 200 by 200 layouts, the same size as the page view that takes them.
ui::Layout* page()
{
    return widget<ActingLayout<ui::Layout>>(Kind::Layout, Size(200, 200));
}

// The initialisers of these classes are their own create's to call; a subclass may.
class ActingLabelItem : public ActingItem<engine::MenuItemLabel> {
public:
    using engine::MenuItemLabel::initWithLabel;
};
// Only the initialiser is made public here. Everything else comes from ActingItem, so selection
// and activation are still hooks.
class ActingFontItem : public ActingItem<engine::MenuItemFont> {
public:
    using engine::MenuItemFont::initWithString;
};
class ActingToggle : public ActingItem<engine::MenuItemToggle> {
public:
    using engine::MenuItemToggle::initWithCallback;
};
// This is ActingNode rather than ActingLayer, so a fade has only the lifecycle, frame and drawing
// hooks.
class ActingFade : public ActingNode<engine::TransitionFade> {
public:
    using engine::TransitionFade::initWithDuration;
};

// A table that is its own data source and delegate, through a part it owns: every answer is
// a hook of the table, and the cells it makes are hostile too.
class ActingTable : public ActingLayer<ext::TableView> {
public:
    // Order matters here. rows_ is set before the data source is attached, and the data source is
    // attached before positions and content size are computed. Those two steps ask source_ for the
    // row count and for each row's size.
    void build(long rows)
    {
        rows_ = rows;
        initWithViewSize(Size(300, 200), nullptr);
        // One owned object answers both as data source and as delegate, so clearing either pointer
        // leaves the other in place.
        setDataSource(&source_);
        setDelegate(&source_);
        // With 5 rows, the sizes asked for are heights 40, 50, 60, 40 and 50, and each question
        // fires a DataSource hook on the table.
        updateCellPositions();
        updateContentSize();
    }
    void setRows(long rows) { rows_ = rows; }
    // TableView inherits its tween delegate from ScrollView. Here the animated offset runs inside
    // the table's Tween hooks.
    void tweenValueChanged(float value, const std::string& key) override
    {
        around(Hook::Tween, [&] { ext::TableView::tweenValueChanged(value, key); });
    }

protected:
    // The part that answers goes before the table's own destructor hook runs: the table is
    // told it has none, as a caller whose data source goes first tells it.
    ~ActingTable() override
    {
        // Members are destroyed after this body, and the base destructors run after the members.
        // So by the time ActingNode's destroyed call and TableView's own destructor run, source_
        // is already gone, and the table is told it has neither data source nor delegate before
        // that.
        setDataSource(nullptr);
        setDelegate(nullptr);
    }

private:
    // Source only keeps the back pointer. It lives inside the table, so it cannot outlive it.
    class Source : public ext::TableViewDataSource, public ext::TableViewDelegate {
    public:
        explicit Source(ActingTable* table) : table_(table) {}
        Size tableCellSizeForIndex(ext::TableView*, long idx) override
        {
            // The size answer fires only a before hook, because it returns a value computed from
            // the index alone.
            World::current().fire(table_, Hook::DataSource, false);
            // The height cycles by index: idx 0 gives 300 by 40, idx 1 gives 300 by 50, idx 2
            // gives 300 by 60, and idx 3 gives 300 by 40 again.
            return Size(300, 40 + 10 * static_cast<float>(idx % 3));
        }
        ext::TableViewCell* tableCellAtIndex(ext::TableView* table, long) override
        {
            World::current().fire(table_, Hook::DataSource, false);
            // A recycled cell is reused when the table has one. Only when dequeueCell returns null
            // is a new cell made.
            ext::TableViewCell* cell = table->dequeueCell();
            if (cell == nullptr) {
                // New cells are ActingNode, counted as Kind::Node, with a plain 300 by 40 child.
                // Their lifecycle and drawing are hooks like any made node.
                auto* made = born<ActingNode<ext::TableViewCell>>(Kind::Node);
                made->init();
                made->addChild(plainNode(300, 40));
                cell = made;
            }
            // The after hook fires once the cell is chosen or made but before the table takes it,
            // so an act here runs while the table is in the middle of filling a row.
            World::current().fire(table_, Hook::DataSource, true);
            return cell;
        }
        // The count is read live from rows_. A value from setRows therefore reaches the table only
        // when it next asks, which the use operation forces with reloadData.
        long numberOfCellsInTableView(ext::TableView*) override { return table_->rows_; }
        // Touch and recycle report as after hooks, and highlight and unhighlight as before hooks,
        // all under TableDelegate.
        void tableCellTouched(ext::TableView*, ext::TableViewCell*) override { told(true); }
        void tableCellHighlight(ext::TableView*, ext::TableViewCell*) override { told(false); }
        void tableCellUnhighlight(ext::TableView*, ext::TableViewCell*) override { told(false); }
        void tableCellWillRecycle(ext::TableView*, ext::TableViewCell*) override { told(true); }
        // As the table's delegate, a scroll fires only the after side of the Scroll hook.
        void scrollViewDidScroll(ext::ScrollView*) override
        {
            World::current().fire(table_, Hook::Scroll, true);
        }

    private:
        void told(bool after) { World::current().fire(table_, Hook::TableDelegate, after); }
        ActingTable* table_;
    };

    // Only the table's address is stored during member initialisation. Source reads nothing from
    // the table until it is asked a question.
    Source source_{this};
    long rows_ = 0;
};

// An extension scroll view that is its own delegate through a part it owns.
class ActingExtensionScroll : public ActingLayer<ext::ScrollView> {
public:
    // The delegate is set after initWithViewSize, and content is then added. The 300 by 600
    // content is larger than the 200 by 200 view, so offsets, zoom and relocation have room to
    // move it.
    void build()
    {
        initWithViewSize(Size(200, 200), nullptr);
        setDelegate(&delegate_);
        addChild(plainNode(300, 600));
        // This resize passes through ActingNode's setContentSize, so it fires the Size hook on the
        // view during build.
        setContentSize(Size(300, 600));
    }
    // The view is a tween's delegate of its own (its animated offset and zoom).
    void tweenValueChanged(float value, const std::string& key) override
    {
        around(Hook::Tween, [&] { ext::ScrollView::tweenValueChanged(value, key); });
    }

private:
    class Delegate : public ext::ScrollViewDelegate {
    public:
        // view_ is the scroll view itself, as a Node, and is only used to name it in fire.
        explicit Delegate(Node* view) : view_(view) {}
        void scrollViewDidScroll(ext::ScrollView*) override
        {
            // A scroll fires the before side of the Scroll hook, and a zoom fires the after side.
            World::current().fire(view_, Hook::Scroll, false);
        }
        void scrollViewDidZoom(ext::ScrollView*) override
        {
            World::current().fire(view_, Hook::Scroll, true);
        }

    private:
        Node* view_;
    };
    Delegate delegate_{this};
};

// An edit box with its editor (the field over the view), whose delegate calls are hooks.
class ActingEditBox : public ActingWidget<ui::TextEditBox> {
public:
    // The delegate is set before the implementation is installed. The editor is then built from
    // that implementation's pointer, so setImpl must come first or getImpl would give the editor
    // nothing.
    void build()
    {
        init();
        setContentSize(Size(200, 30));
        setDelegate(&delegate_);
        setImpl(std::make_unique<ui::TextEditBoxImpl>(this));
        editor_ = ui::UIEditBoxImplIOS_objc::create(engine::Rect(10.0f, 10.0f, 200.0f, 30.0f),
                                                    getImpl());
        // When create returns null, the box has no editor, and the keyboard operations in use skip
        // it.
        if (editor_ != nullptr) {
            // This is the one retain editor_ stands for. dropEditor gives it back, at most once.
            editor_->retain();
            editor_->setInputMode(ui::UIEditBoxImplIOS_objc::kInputModeSingleLine);
        }
    }
    // The caller lets go of the editor.
    void dropEditor()
    {
        // The member is cleared before release. Any code reached while the editor is let go then
        // sees no editor, and a second dropEditor, including the one in the destructor, does
        // nothing.
        ui::UIEditBoxImplIOS_objc* editor = editor_;
        editor_ = nullptr;
        if (editor != nullptr) {
            editor->release();
        }
    }
    ui::UIEditBoxImplIOS_objc* editor() const { return editor_; }

protected:
    // This body runs before the ActingWidget and ActingNode destructors, so the editor is let go
    // while delegate_ and the implementation still exist.
    ~ActingEditBox() override { dropEditor(); }

private:
    class Delegate : public ui::TextEditBoxDelegate {
    public:
        explicit Delegate(Node* box) : box_(box) {}
        // Beginning an edit and each text change report as before hooks. Ending and the return key
        // report as after hooks, all under EditBox.
        void editingBegan(ui::TextEditBox*) override { told(false); }
        void editingEnded(ui::TextEditBox*) override { told(true); }
        void textEdited(ui::TextEditBox*, const std::string&) override { told(false); }
        void returnKeyPressed(ui::TextEditBox*) override { told(true); }

    private:
        void told(bool after) { World::current().fire(box_, Hook::EditBox, after); }
        Node* box_;
    };
    Delegate delegate_{this};
    ui::UIEditBoxImplIOS_objc* editor_ = nullptr;  // retained
};

// The kind picks the label's font source, and any kind not listed gets the system font. The
// argument sets the size and the text.
Node* labelOf(Kind kind, engine::Texture2D* texture, int argument)
{
    auto* label = born<ActingNode<engine::Label>>(kind);
    switch (kind) {
    case Kind::LabelTTF:
        // The size is 12 plus argument mod 8. For example, argument 13 gives 12 + 5 = 17 points.
        label->setTTFConfig(engine::TTFConfig(kTrueTypeFont, 12.0f + argument % 8));
        break;
    case Kind::LabelBMFont:
        label->setBMFontFilePath(kBitmapFont);
        break;
    case Kind::LabelCharMap:
        // The character map cuts the shared 64 by 64 texture into 8 by 8 cells, starting from the
        // space character.
        label->setCharMapTexture(texture, 8, 8, ' ');
        break;
    default:
        label->setSystemFontName("sans");
        label->setSystemFontSize(12.0f + argument % 8);
        break;
    }
    // An even argument gives a one-line string, and an odd one a two-line string split by a
    // newline.
    label->setString(argument % 2 == 0 ? "Parvolux 12" : "A\nB");
    label->setPosition(kCentre);
    return label;
}

}  // namespace

// The texture is made on first use and then cached in texture_ for every later sprite, batch,
// character map and atlas. It is created with new, not autoreleased.
engine::Texture2D* World::texture()
{
    if (texture_ == nullptr) {
        // 64 × 64 pixels × 4 bytes gives 16384 bytes, all 0xff, so every pixel is white and
        // opaque.
        std::vector<uint8_t> pixels(64 * 64 * 4, 0xff);
        texture_ = new engine::Texture2D();
        texture_->initWithData(pixels.data(), pixels.size(), engine::PixelFormat::RGBA8888, 64,
                               64, Size(64, 64));
    }
    return texture_;
}

// The made node becomes a child of into at z only at the end, and only when both exist and the
// director has not ended. The kinds that return early are never added there: scenes, scroll bars,
// transitions, components, letters and Count.
Node* World::make(Kind kind, Node* into, int z, int argument)
{
    Node* made = nullptr;
    switch (kind) {
    case Kind::Node:
        made = plainNode(40, 40);
        made->setPosition(kCentre);
        break;
    // A scene is only made, never added to into.
    case Kind::Scene: {
        auto* scene = born<ActingNode<engine::Scene>>(kind);
        return ready(scene, scene->init());  // a scene is never a child
    }
    case Kind::Layer: {
        auto* layer = born<ActingLayer<engine::Layer>>(kind);
        if (!layer->init()) {
            return nullptr;
        }
        // Bit 0 of the argument is the touch mode and bit 1 the keyboard. For example, argument 3
        // gives mode 1 with the keyboard on.
        layer->setTouchMode(argument & 1);
        layer->setTouchEnabled(true);
        layer->setKeyboardEnabled((argument & 2) != 0);
        made = layer;
        break;
    }
    case Kind::LayerColor: {
        auto* layer = born<ActingLayer<engine::LayerColor>>(kind);
        // The colour layer is 160 by 160 and about half transparent.
        layer->initWithColor(engine::Color4B(200, 40, 40, 128), 160, 160);
        layer->setTouchEnabled((argument & 1) != 0);
        made = layer;  // LayerColor's create keeps it whatever initWithColor answers
        break;
    }
    case Kind::LayerGradient: {
        auto* layer = born<ActingLayer<engine::LayerGradient>>(kind);
        layer->initWithColor(engine::Color4B::RED, engine::Color4B::BLUE, Vec2(0, -1));
        made = layer;
        break;
    }
    case Kind::LayerMultiplex: {
        engine::Vector<engine::Layer*> layers;
        for (int i = 0; i < 2; ++i) {
            // Each inner layer is tracked as its own Kind::Layer, so both are counted even though
            // only the multiplex is returned or added.
            auto* layer = born<ActingLayer<engine::Layer>>(Kind::Layer);
            layer->init();
            layer->setTouchEnabled(true);
            layers.pushBack(layer);
        }
        auto* multiplex = born<ActingLayer<engine::LayerMultiplex>>(kind);
        // When initWithArray fails, ready returns null. The inner layers are still left in the
        // pool.
        made = ready(multiplex, multiplex->initWithArray(layers));
        break;
    }
    case Kind::Menu: {
        engine::Vector<engine::MenuItem*> items;
        // Each menu gets two sprite items built by menuItem, 120 units apart.
        items.pushBack(menuItem(Vec2(-60, 0)));
        items.pushBack(menuItem(Vec2(60, 0)));
        auto* menu = born<ActingLayer<engine::Menu>>(kind);
        made = ready(menu, menu->initWithArray(items));
        break;
    }
    case Kind::MenuItemLabel: {
        auto* item = born<ActingLabelItem>(kind);
        // The label of this item is a plain node, so its size and tweens are hooks too. A failed
        // initialiser returns before anything is added.
        if (!item->initWithLabel(plainNode(80, 30), nullptr)) {
            return nullptr;
        }
        listenToItem(item);
        made = item;
        break;
    }
    case Kind::MenuItemFont: {
        auto* item = born<ActingFontItem>(kind);
        if (!item->initWithString("Play", nullptr)) {
            return nullptr;
        }
        listenToItem(item);
        made = item;
        break;
    }
    case Kind::MenuItemSprite:
        made = menuItem(Vec2());
        break;
    case Kind::MenuItemToggle: {
        auto* toggle = born<ActingToggle>(kind);
        // The toggle holds two sprite items. Its null callback is then replaced by listenToItem.
        if (!toggle->initWithCallback(nullptr, {menuItem(Vec2()), menuItem(Vec2())})) {
            return nullptr;
        }
        listenToItem(toggle);
        made = toggle;
        break;
    }
    case Kind::Sprite: {
        auto* sprite = born<ActingNode<engine::Sprite>>(kind);
        // Every sprite shares the one cached texture.
        if (!sprite->initWithTexture(texture())) {
            return nullptr;
        }
        sprite->setPosition(kCentre);
        made = sprite;
        break;
    }
    case Kind::SpriteBatchNode: {
        auto* batch = born<ActingNode<engine::SpriteBatchNode>>(kind);
        // The batch has a capacity of 8. Its first sprite is added only when that sprite's
        // initialiser succeeds, and otherwise the sprite is left to the pool.
        if (!batch->initWithTexture(texture(), 8)) {
            return nullptr;
        }
        auto* sprite = born<ActingNode<engine::Sprite>>(Kind::Sprite);
        if (sprite->initWithTexture(texture())) {
            batch->addChild(sprite);
        }
        made = batch;
        break;
    }
    case Kind::DrawNode: {
        // The 2.0f reaches DrawNode's constructor through born, before init runs.
        auto* draw = born<ActingNode<engine::DrawNode>>(kind, 2.0f);
        if (!draw->init()) {
            return nullptr;
        }
        draw->drawLine(Vec2(), kCentre, engine::Color4F::GREEN);
        made = draw;
        break;
    }
    case Kind::LabelTTF:
    case Kind::LabelBMFont:
    case Kind::LabelCharMap:
    case Kind::LabelSystemFont:
        made = labelOf(kind, texture(), argument);
        break;
    case Kind::LabelAtlas: {
        auto* label = born<ActingNode<engine::LabelAtlas>>(kind);
        // The atlas shows the text "12" in 8 by 8 cells of the shared texture, with the map
        // starting at '0'.
        made = ready(label, label->initWithString("12", texture(), 8, 8, '0'));
        break;
    }
    case Kind::Scale9Sprite: {
        auto* sprite = born<ActingNode<ui::Scale9Sprite>>(kind);
        if (!sprite->init()) {
            return nullptr;
        }
        sprite->setContentSize(Size(60, 40));
        made = sprite;
        break;
    }
    case Kind::ProtectedNode: {
        auto* holder = born<ActingNode<engine::ProtectedNode>>(kind);
        if (!holder->init()) {
            return nullptr;
        }
        // The z is argument mod 3 minus 1, so arguments 0, 1 and 2 give -1, 0 and 1.
        holder->addProtectedChild(plainNode(20, 20), argument % 3 - 1);
        made = holder;
        break;
    }
    case Kind::Camera: {
        auto* camera = born<ActingNode<engine::Camera>>(kind);
        camera->initDefault();
        // The depth is argument mod 3. Bit 2 selects camera flag 2, and otherwise the flag is 1.
        camera->setDepth(static_cast<int8_t>(argument % 3));
        camera->setCameraFlag((argument & 4) != 0 ? 2 : 1);
        made = camera;
        break;
    }
    case Kind::Widget:
        made = widget<ActingWidget<ui::Widget>>(kind, Size(60, 60));
        if (made != nullptr) {
            made->setPosition(kCentre);
        }
        break;
    case Kind::Layout: {
        auto* layout = widget<ActingLayout<ui::Layout>>(kind, Size(200, 200));
        if (layout == nullptr) {
            return nullptr;
        }
        // The argument's bits give the settings. Bit 0 is clipping, (argument >> 1) mod 3 is the
        // background colour type, and (argument >> 3) mod 4 is the layout type. For example,
        // argument 11 gives clipping on, type 5 mod 3 = 2, and layout 1 mod 4 = 1.
        layout->setClippingEnabled((argument & 1) != 0);
        layout->setBackGroundColorType(
            static_cast<ui::Layout::BackGroundColorType>((argument >> 1) % 3));
        layout->setLayoutType(static_cast<ui::Layout::Type>((argument >> 3) % 4));
        layout->addChild(listItem());
        made = layout;
        break;
    }
    case Kind::ExtensionScrollView: {
        auto* view = born<ActingExtensionScroll>(kind);
        view->build();
        made = view;
        break;
    }
    case Kind::WidgetScrollView: {
        auto* view = widget<ActingScroller<ui::ScrollView>>(kind, Size(200, 200));
        if (view == nullptr) {
            return nullptr;
        }
        // The inner container is 300 by 600 inside a 200 by 200 view, so the view can scroll and
        // bounce.
        view->setInnerContainerSize(Size(300, 600));
        view->setBounceEnabled((argument & 1) != 0);
        view->addChild(listItem());
        view->addEventListener([](engine::Ref* sender, ui::ScrollView::EventType) {
            fireOn(sender, Hook::Scroll);
        });
        made = view;
        break;
    }
    case Kind::ListView: {
        auto* list = widget<ActingScroller<ui::ListView>>(kind, Size(200, 200));
        if (list == nullptr) {
            return nullptr;
        }
        // The list starts with 3 plus argument mod 4 items. For example, argument 5 gives 4 items.
        for (int i = 0; i < 3 + argument % 4; ++i) {
            list->pushBackCustomItem(listItem());
        }
        // The magnetic type is argument mod 7 cast straight to the enum.
        list->setMagneticType(static_cast<ui::ListView::MagneticType>(argument % 7));
        list->addEventListener([](engine::Ref* sender, ui::ListView::EventType) {
            fireOn(sender, Hook::WidgetEvent);
        });
        made = list;
        break;
    }
    case Kind::PageView: {
        auto* pages = widget<ActingScroller<ui::PageView>>(kind, Size(200, 200));
        if (pages == nullptr) {
            return nullptr;
        }
        pages->addPage(page());
        pages->addPage(page());
        // The page indicator is on for an even argument.
        pages->setIndicatorEnabled((argument & 1) == 0);
        made = pages;
        break;
    }
    case Kind::PageViewIndicator: {
        auto* indicator = born<ActingNode<ui::PageViewIndicator>>(kind);
        if (!indicator->init()) {
            return nullptr;
        }
        // The indicator starts with three marks, with the first one lit.
        indicator->reset(3);
        indicator->indicate(0);
        made = indicator;
        break;
    }
    case Kind::ScrollViewBar: {
        // A bar belongs to the view it reads: made only for a widget scroll view, into it.
        auto* view = dynamic_cast<ui::ScrollView*>(into);
        // Only a ui::ScrollView accepts a bar. Any other into, or a null one, makes nothing.
        if (view == nullptr) {
            return nullptr;
        }
        // The second argument is 1 plus argument mod 2, so it is 1 or 2.
        auto* bar = born<ActingNode<ui::ScrollViewBar>>(kind, view, 1 + argument % 2);
        if (!bar->init()) {
            return nullptr;
        }
        // The bar goes in as a protected child at z 2, not through addChild. That is why the case
        // returns here rather than reaching the common add at the end.
        view->addProtectedChild(bar, 2);
        return bar;
    }
    case Kind::TableView: {
        auto* table = born<ActingTable>(kind);
        // The table starts with 0 to 11 rows. Bit 4 of the argument picks fill order 0, and
        // otherwise the order is 1.
        table->build(argument % 12);
        table->setVerticalFillOrder((argument & 16) != 0 ? 0 : 1);
        made = table;
        break;
    }
    case Kind::TextEditBox: {
        auto* box = born<ActingEditBox>(kind);
        box->build();
        made = box;
        break;
    }
    case Kind::TransitionFade: {
        // Into a scene that is no transition, or a new one.
        auto* in = dynamic_cast<engine::Scene*>(into);
        // A missing scene, or a scene that is itself a transition, is replaced by a new scene made
        // through the Scene case. That case never adds the scene anywhere.
        if (in == nullptr || dynamic_cast<engine::TransitionScene*>(in) != nullptr) {
            in = static_cast<engine::Scene*>(make(Kind::Scene, nullptr, 0, 0));
        }
        auto* fade = born<ActingFade>(kind);
        // TransitionFade's create drops a transition whose initialiser refuses the scene (the
        // running scene, which it would hand back to the director as it replaces it).
        return ready(fade, fade->initWithDuration(0.1f * (1 + argument % 8), in,
                                                  engine::Color3B::BLACK));
    }
    case Kind::Component: {
        // The name is c0 or c1 by the argument's parity. The component is added only when there is
        // an owner, and otherwise it is left to the pool.
        auto* component = ActingComponent::create("c" + std::to_string(argument % 2));
        if (into != nullptr) {
            into->addComponent(component);
        }
        return nullptr;  // not a node: reached through its owner's hooks
    }
    case Kind::LayoutComponent: {
        // Pinned, centred or stretched in its owner's parent by the argument's bits.
        auto* component = ActingLayoutComponent::create();
        // A component that failed to initialise was already deleted by create. Without an owner,
        // nothing is set on the component.
        if (component == nullptr || into == nullptr) {
            return nullptr;
        }
        // The argument's bits set the layout. Argument mod 4 is the horizontal edge, argument / 4
        // mod 4 the vertical edge, mod 7 and mod 5 the margins, bit 16 width stretching and bit 32
        // percent height. For example, argument 22 gives edges 2 and 1, margins 1 and 2,
        // stretching on and percent height off.
        component->setHorizontalEdge(
            static_cast<ui::LayoutComponent::HorizontalEdge>(argument % 4));
        component->setVerticalEdge(
            static_cast<ui::LayoutComponent::VerticalEdge>(argument / 4 % 4));
        component->setLeftMargin(static_cast<float>(argument % 7));
        component->setTopMargin(static_cast<float>(argument % 5));
        component->setStretchWidthEnabled((argument & 16) != 0);
        component->setPercentHeightEnabled((argument & 32) != 0);
        component->setPercentHeight(0.5f);
        into->addComponent(component);
        // refreshLayout runs after addComponent, so the component already has its owner and the
        // owner's parent to lay out against.
        component->refreshLayout();
        return nullptr;  // not a node: reached through its owner's hooks
    }
    case Kind::LabelLetter: {
        // A letter the label made for its caller: the script holds it, as a caller that keeps
        // a letter must, and lets go of it at its end.
        auto* label = dynamic_cast<engine::Label*>(into);
        if (label == nullptr) {
            return nullptr;
        }
        // The letter index is argument mod 12. A label with fewer letters, or none yet, can answer
        // null, and then nothing is held.
        engine::Sprite* letter = label->getLetter(argument % 12);
        if (letter != nullptr) {
            hold(letter, kind);
        }
        return letter;
    }
    case Kind::Count:
        return nullptr;
    }
    // Once the director has ended, nothing new is added to a parent. The node is still returned
    // and stays in the pool.
    if (made != nullptr && into != nullptr && !endedDirector()) {
        into->addChild(made, z);
    }
    return made;
}

// What each class offers, picked by the operation's number among the class's own (the most
// derived class the node is, first).
void World::use(Node* node, int operation, int argument)
{
    // The classes are tried from most to least derived. The table comes before extension scroll
    // views, lists and page views before widget scroll views, the edit box before layouts, and the
    // toggle before menu items. The first matching branch returns.
    const int arg = argument;
    // For any widget, an operation at or above kTakeWidgetParts goes here ahead of every class's
    // own operations.
    if (auto* widget = dynamic_cast<ui::Widget*>(node); widget != nullptr &&
                                                        operation >= kTakeWidgetParts) {
        // What the public API lets a caller do to the parts a widget made: take all of them
        // out, take one out, or take one out and keep it (perhaps past the widget), with that
        // part's own parts taken out of it.
        const engine::Vector<Node*>& parts = widget->getProtectedChildren();
        // arg mod 3 picks the action: 0 removes all parts, 1 removes one part, and 2 holds one
        // part, empties it, then removes it. A widget with no parts always takes the remove-all
        // path.
        if (arg % 3 == 0 || parts.empty()) {
            widget->removeAllProtectedChildren();
            return;
        }
        // The index is (arg / 3) mod the part count. For example, arg 8 with 3 parts picks index 2
        // and takes the hold path.
        Node* part = parts.at((arg / 3) % parts.size());
        if (arg % 3 == 2) {
            // The part is held before it is taken out of the widget, so the script still has it
            // after the removal.
            hold(part, Kind::Node);
            if (auto* holder = dynamic_cast<engine::ProtectedNode*>(part)) {
                holder->removeAllProtectedChildren();
            }
        }
        widget->removeProtectedChild(part);
        return;
    }
    if (auto* table = dynamic_cast<ActingTable*>(node)) {
        // The table's seven operations are: reload, change rows and reload, refresh one cell, set
        // offset, set fill order, dequeue, and drop the delegate.
        switch (operation % 7) {
        case 0:
            table->reloadData();
            return;
        case 1:
            table->setRows(arg % 12);
            table->reloadData();
            return;
        case 2:
            table->updateCellAtIndex(arg % 12);
            return;
        case 3:
            // The offset is (0, -2 × arg), animated when arg is odd. For example, arg 7 gives (0,
            // -14) with animation.
            table->setContentOffset(Vec2(0, -2.0f * arg), (arg & 1) != 0);
            return;
        case 4:
            table->setVerticalFillOrder(arg & 1);
            return;
        case 5:
            // The dequeued cell is not kept. The table only gives one of its recycled cells out.
            table->dequeueCell();
            return;
        default:
            table->setDelegate(nullptr);  // the caller lets go of its delegate
            return;
        }
    }
    if (auto* view = dynamic_cast<ext::ScrollView*>(node)) {
        switch (operation % 5) {
        case 0:
            view->setContentOffset(Vec2(0, -2.0f * arg), (arg & 1) != 0);
            return;
        case 1:
            // The zoom is 0.5 plus arg mod 4 quarters, so 0.5, 0.75, 1.0 or 1.25.
            view->setZoomScale(0.5f + (arg % 4) * 0.25f);
            return;
        case 2:
            // The offset is reached by an animation lasting 0.1 seconds, which runs through the
            // view's tween hooks.
            view->setContentOffsetInDuration(Vec2(0, -1.0f * arg), 0.1f);
            return;
        case 3:
            view->relocateContainer((arg & 1) != 0);
            return;
        default:
            view->setTouchEnabled((arg & 1) != 0);
            return;
        }
    }
    // Page views are checked before lists and widget scroll views, so a node that matches several
    // of these branches gets the page operations.
    if (auto* pages = dynamic_cast<ui::PageView*>(node)) {
        switch (operation % 5) {
        case 0:
            pages->addPage(page());
            return;
        case 1:
            // The page index is arg mod 3, whatever the current page count.
            pages->removePageAtIndex(arg % 3);
            return;
        case 2:
            pages->scrollToItem(arg % 3);
            return;
        case 3:
            pages->setCurrentPageIndex(arg % 3);
            return;
        default:
            pages->setIndicatorEnabled((arg & 1) != 0);
            return;
        }
    }
    if (auto* list = dynamic_cast<ui::ListView*>(node)) {
        switch (operation % 8) {
        case 0:
            list->pushBackCustomItem(listItem());
            return;
        case 1:
            // The item index is arg mod 4, taken against however many items the list holds then.
            list->removeItem(arg % 4);
            return;
        case 2:
            list->removeAllItems();
            return;
        case 3:
            list->jumpToBottom();
            return;
        case 4:
            // Both anchors are the centre, so the item's middle is brought to the view's middle.
            list->jumpToItem(arg % 4, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
            return;
        case 5:
            list->scrollToItem(arg % 4, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), 0.2f);
            return;
        case 6:
            list->forceDoLayout();
            return;
        default:
            list->setDirection((arg & 1) != 0 ? ui::ScrollView::Direction::HORIZONTAL
                                              : ui::ScrollView::Direction::VERTICAL);
            return;
        }
    }
    if (auto* view = dynamic_cast<ui::ScrollView*>(node)) {
        switch (operation % 6) {
        case 0:
            view->jumpToBottom();
            return;
        case 1:
            view->scrollToTop(0.2f, (arg & 1) != 0);
            return;
        case 2:
            // The inner container becomes a square of side 4 × arg. For example, arg 50 gives 200
            // by 200, the view's own size.
            view->setInnerContainerSize(Size(4.0f * arg, 4.0f * arg));
            return;
        case 3:
            view->stopAutoScroll();
            return;
        case 4:
            // The direction is arg mod 4 cast straight to the enum.
            view->setDirection(static_cast<ui::ScrollView::Direction>(arg % 4));
            return;
        default:
            view->setScrollBarEnabled((arg & 1) != 0);
            return;
        }
    }
    if (auto* box = dynamic_cast<ActingEditBox*>(node)) {
        switch (operation % 3) {
        case 0:
            // The editor can be null after dropEditor, or when create failed in build, so it is
            // checked each time.
            if (box->editor() != nullptr) {
                box->editor()->openKeyboard();
            }
            return;
        case 1:
            if (box->editor() != nullptr) {
                box->editor()->closeKeyboard();
            }
            return;
        default:
            box->dropEditor();
            return;
        }
    }
    if (auto* layout = dynamic_cast<ui::Layout*>(node)) {
        switch (operation % 6) {
        case 0:
            layout->forceDoLayout();
            return;
        case 1:
            layout->addChild(listItem(), arg % 3);
            return;
        case 2:
            layout->setClippingEnabled((arg & 1) != 0);
            return;
        case 3:
            layout->setLayoutType(static_cast<ui::Layout::Type>(arg % 4));
            return;
        case 4:
            layout->setBackGroundColorType(static_cast<ui::Layout::BackGroundColorType>(arg % 3));
            return;
        default:
            // The widget switch below also uses operation mod 6, so only a layout operation of 5
            // reaches it, and that lands on setFlippedX.
            break;  // the widget's own operations
        }
    }
    if (auto* widget = dynamic_cast<ui::Widget*>(node)) {
        switch (operation % 6) {
        case 0:
            widget->setTouchEnabled((arg & 1) != 0);
            return;
        case 1:
            widget->setEnabled((arg & 1) != 0);
            return;
        case 2:
            widget->setHighlighted((arg & 1) != 0);
            return;
        case 3:
            // The caller replaces or clears the callbacks it gave.
            widget->addClickEventListener(nullptr);
            // The null listeners and null focus handler replace the ones listen gave, and the
            // callbacks' hooks stop firing.
            widget->addTouchEventListener(nullptr);
            widget->onFocusChanged = nullptr;
            return;
        case 4:
            // The size percent is a tenth of arg mod 10, from 0 to 0.9, on both axes.
            widget->setSizePercent(Vec2(0.1f * (arg % 10), 0.1f * (arg % 10)));
            return;
        default:
            widget->setFlippedX((arg & 1) != 0);
            return;
        }
    }
    if (auto* multiplex = dynamic_cast<engine::LayerMultiplex*>(node)) {
        // The multiplex switches to one of its two inner layers by arg's parity.
        multiplex->switchTo(arg % 2);
        return;
    }
    if (auto* menu = dynamic_cast<engine::Menu*>(node)) {
        switch (operation % 3) {
        case 0:
            menu->setEnabled((arg & 1) != 0);
            return;
        case 1:
            // Both alignments use a padding of arg mod 20, from 0 to 19.
            menu->alignItemsVerticallyWithPadding(static_cast<float>(arg % 20));
            return;
        default:
            menu->alignItemsHorizontallyWithPadding(static_cast<float>(arg % 20));
            return;
        }
    }
    if (auto* toggle = dynamic_cast<engine::MenuItemToggle*>(node)) {
        switch (operation % 3) {
        case 0:
            // Any toggle built by make has two items, so index 0 or 1 is always one of them.
            toggle->setSelectedIndex(static_cast<unsigned int>(arg % 2));
            return;
        case 1:
            toggle->activate();
            return;
        default:
            toggle->setCallback(nullptr);
            return;
        }
    }
    if (auto* item = dynamic_cast<engine::MenuItem*>(node)) {
        switch (operation % 6) {
        case 0:
            item->activate();
            return;
        case 1:
            item->selected();
            return;
        case 2:
            item->unselected();
            return;
        case 3:
            item->setEnabled((arg & 1) != 0);
            return;
        case 4:
            item->setCallback(nullptr);
            return;
        default:
            // The fallback replaces the sprite item's normal image or the label item's label with
            // a new plain node. Any other item is left unchanged.
            if (auto* sprite = dynamic_cast<engine::MenuItemSprite*>(item)) {
                sprite->setNormalImage(plainNode(100, 40));
            } else if (auto* label = dynamic_cast<engine::MenuItemLabel*>(item)) {
                label->setLabel(plainNode(80, 30));
            }
            return;
        }
    }
    // Menus, multiplexes, tables and extension scroll views are layers too, but their branches
    // above return first.
    if (auto* layer = dynamic_cast<engine::Layer*>(node)) {
        switch (operation % 4) {
        case 0:
            layer->setTouchEnabled((arg & 1) != 0);
            return;
        case 1:
            layer->setTouchMode(arg & 1);
            return;
        case 2:
            layer->setSwallowsTouches((arg & 1) != 0);
            return;
        default:
            layer->setKeyboardEnabled((arg & 1) != 0);
            return;
        }
    }
    if (auto* label = dynamic_cast<engine::Label*>(node)) {
        switch (operation % 3) {
        case 0:
            // As a caller that lays out around it does: the size read updates the label now,
            // from a hook of its own update too.
            label->setString(std::string(static_cast<size_t>(arg % 5), 'x'));
            label->getContentSize();
            return;
        case 1:
            // The width is arg and the height 0.
            label->setDimensions(static_cast<float>(arg), 0.0f);
            return;
        default:
            if (engine::Sprite* letter = label->getLetter(arg % 3)) {
                // The opacity is arg converted to uint8_t, which reduces it mod 256. For example,
                // arg 300 gives 44.
                letter->setOpacity(static_cast<uint8_t>(arg));
            }
            return;
        }
    }
    if (auto* batch = dynamic_cast<engine::SpriteBatchNode*>(node)) {
        // Each call adds a new tracked sprite on the shared texture at z -1, 0 or 1. It is added
        // even when its initialiser failed.
        auto* sprite = born<ActingNode<engine::Sprite>>(Kind::Sprite);
        sprite->initWithTexture(texture());
        batch->addChild(sprite, arg % 3 - 1);
        return;
    }
    if (auto* draw = dynamic_cast<engine::DrawNode*>(node)) {
        // An odd arg clears the drawing. An even one adds a red line from the origin to (arg, 10).
        if ((arg & 1) != 0) {
            draw->clear();
        } else {
            draw->drawLine(Vec2(), Vec2(static_cast<float>(arg), 10), engine::Color4F::RED);
        }
        return;
    }
    if (auto* camera = dynamic_cast<engine::Camera*>(node)) {
        // The depth is arg mod 5 minus 2, so from -2 to 2 for a non-negative arg.
        camera->setDepth(static_cast<int8_t>(arg % 5 - 2));
        return;
    }
    if (auto* indicator = dynamic_cast<ui::PageViewIndicator*>(node)) {
        // The operation's parity chooses the action. Odd resets to arg mod 5 marks, and even
        // lights index arg mod 5.
        if ((operation & 1) != 0) {
            indicator->reset(arg % 5);
        } else {
            indicator->indicate(arg % 5);
        }
        return;
    }
    if (auto* holder = dynamic_cast<engine::ProtectedNode*>(node)) {
        if ((operation & 1) != 0) {
            holder->removeAllProtectedChildren();
        } else {
            holder->addProtectedChild(plainNode(20, 20), arg % 3 - 1);
        }
        return;
    }
    // Any node: a new child, or its children sorted now.
    if ((operation & 1) != 0) {
        // An odd operation sorts the children now. An even one adds a plain child at z -1 to 1,
        // unless the director has ended.
        node->sortAllChildren();
    } else if (!endedDirector()) {
        node->addChild(plainNode(20, 20), arg % 3 - 1);
    }
}

// ---- the acting action and component

ActingAction* ActingAction::create(float seconds)
{
    // The action is not tracked. Every hook it fires names its target node instead.
    auto* action = new ActingAction();
    action->initWithDuration(seconds);
    action->autorelease();
    return action;
}

void ActingAction::startWithTarget(Node* target)
{
    // The before hook fires while the action is not yet bound to the target, and the after hook
    // fires once it is.
    World::current().fire(target, Hook::ActionStart, false);
    ActionInterval::startWithTarget(target);
    World::current().fire(target, Hook::ActionStart, true);
}

void ActingAction::update(float /*progress*/)
{
    Node* target = getTarget();
    // An unbound action does nothing on a step, not even counting it.
    if (target == nullptr) {
        return;
    }
    World& world = World::current();
    // Each step counts as a timer call of the target, found by its World id.
    world.timerCalled(world.idOf(target), target, "an action");
    world.fire(target, Hook::ActionStep, false);
    // The target is read again after the before act. When it comes back null, the after hook is
    // skipped.
    if (Node* still = getTarget()) {
        world.fire(still, Hook::ActionStep, true);
    }
}

void ActingAction::stop()
{
    Node* target = getTarget();
    // The target is saved before the base stop, and both hooks name that saved pointer.
    World::current().fire(target, Hook::ActionStop, false);
    ActionInterval::stop();
    // The target is asked for again: the act may have let it go.
    World::current().fire(target, Hook::ActionStop, true);
}

ActingComponent* ActingComponent::create(const std::string& name)
{
    auto* component = new ActingComponent();
    // init's result is not checked. The name is set before the component goes to the pool.
    component->init();
    component->setName(name);
    component->autorelease();
    return component;
}

ActingLayoutComponent* ActingLayoutComponent::create()
{
    auto* component = new ActingLayoutComponent();
    // On a failed init, the component is deleted directly because it was never autoreleased. make
    // then gets null and sets nothing.
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

ActingTween* ActingTween::create(float seconds, const std::string& key)
{
    auto* tween = new ActingTween();
    // The tween runs the key from 0 to 1 over the given seconds. key_ is kept so clone can rebuild
    // the same tween.
    tween->initWithDuration(seconds, key, 0.0f, 1.0f);
    tween->key_ = key;
    tween->autorelease();
    return tween;
}

ActingTween* ActingTween::clone() const
{
    // A clone is a new autoreleased tween with the same duration and key. reverse returns a clone,
    // so it runs 0 to 1 as well.
    return create(getDuration(), key_);
}

void ActingTween::startWithTarget(Node* target)
{
    World::current().fire(target, Hook::ActionStart, false);
    ActionTween::startWithTarget(target);
    World::current().fire(target, Hook::ActionStart, true);
}

void ActingTween::stop()
{
    // As in the acting action, the target is saved before the base stop and used for both hooks.
    Node* target = getTarget();
    World::current().fire(target, Hook::ActionStop, false);
    ActionTween::stop();
    World::current().fire(target, Hook::ActionStop, true);
}

void ActingTweenNode::tweenValueChanged(float /*value*/, const std::string& /*key*/)
{
    World& world = World::current();
    // Each value the tween hands over counts as a timer call of this node. It then fires both
    // sides of the Tween hook around nothing, and the value and key are not used.
    world.timerCalled(id_, this, "a tween");
    around(Hook::Tween, [] {});
}

}  // namespace callers
