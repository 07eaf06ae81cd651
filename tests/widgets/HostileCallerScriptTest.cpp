// The widgets' hostile callers that the engine callers fuzzer found, each a row (see
// tests/fuzz/FindingRows.h).

#include "tests/fuzz/FindingRows.h"

namespace hostilewidgetscripts {

using callerstest::FindingRow;

const FindingRow kRows[] = {
    {"scroll view under a plain node asks itself for the next focus",
     {0x00, 0x19, 0x04, 0x00, 0x4d, 0x09, 0x0e, 0x01},
     "make n1 = widget ScrollView into the first child at z -2 (argument 77)\n"
     "find next focus left on n1\n"},
    {"page view passes focus to a page with nothing to focus",
     {0x00, 0x11, 0x06, 0x03, 0x31, 0x00, 0x1b, 0x03, 0x00, 0x62, 0x09, 0x16, 0x02},
     "make n1 = Label (system font) into n0 at z 1 (argument 49)\n"
     "make n2 = PageView into a sibling at z -2 (argument 98)\n"
     "find next focus right on n2\n"},
    {"scroll view in the scene asks itself for the next focus",
     {0x00, 0x19, 0x06, 0x00, 0x80, 0x09, 0x00, 0x02},
     "make n1 = widget ScrollView into n0 at z -2 (argument 128)\n"
     "find next focus right on self\n"},
    {"focus up asked among a list view and a menu item",
     {0x00, 0x0f, 0x06, 0x02, 0x00, 0x07, 0x02, 0x65, 0x1c, 0x01, 0x04, 0x01, 0x00, 0x01, 0x00,
      0x1a, 0x00, 0x04, 0x15, 0x00, 0x0a, 0x00, 0x03, 0x00, 0x09, 0x01, 0x03, 0x00, 0x00, 0x00,
      0x00, 0x00},
     "make n1 = Label (bitmap font) into n0 at z 0 (argument 0)\n"
     "touch ended at view (126, 52)\n"
     "add the first child to parent as a protected child at z -2\n"
     "make n2 = ListView into self at z 2 (argument 21)\n"
     "make n3 = MenuItemToggle into self at z 1 (argument 0)\n"
     "find next focus up on parent\n"
     "make n4 = Node into self at z -2 (argument 0)\n"},
    // A widget's destructor asks the widget set about itself: the holds that engine code takes
    // meanwhile must not delete it a second time, nor leave it to the autorelease pool.
    {"widget destroyed asks for its next focus",
     {0x00, 0x16, 0x06, 0x02, 0x00, 0x0c, 0x00, 0x00, 0x0e, 0x0e, 0x1a, 0x00, 0x09, 0x00, 0x02,
      0x02, 0x0e, 0x00, 0x0c, 0x00, 0x00},
     "make n1 = Widget into n0 at z 0 (argument 0)\n"
     "draw 1 frame of 1/60 s\n"
     "arm the destructor of n1, before the base call, for 1 call:\n"
     "    find next focus right on self\n"
     "remove n1 from its parent with cleanup\n"
     "draw 1 frame of 1/60 s\n"},
    {"widget destroyed asks for the focus",
     {0x00, 0x16, 0x06, 0x02, 0x00, 0x0c, 0x00, 0x00, 0x0e, 0x0e, 0x1a, 0x00, 0x09, 0x00, 0x00,
      0x02, 0x0e, 0x00, 0x0c, 0x00, 0x00},
     "make n1 = Widget into n0 at z 0 (argument 0)\n"
     "draw 1 frame of 1/60 s\n"
     "arm the destructor of n1, before the base call, for 1 call:\n"
     "    requestFocus on self\n"
     "remove n1 from its parent with cleanup\n"
     "draw 1 frame of 1/60 s\n"},
    {"layout destroyed adds a child",
     {0x00, 0x17, 0x06, 0x02, 0x00, 0x0c, 0x00, 0x00, 0x0e, 0x0e, 0x1a, 0x00, 0x0a, 0x00, 0x01,
      0x00, 0x02, 0x0e, 0x00, 0x0c, 0x00, 0x00},
     "make n1 = Layout into n0 at z 0 (argument 0)\n"
     "draw 1 frame of 1/60 s\n"
     "arm the destructor of n1, before the base call, for 1 call:\n"
     "    use self: what its class offers, operation 1 with 0\n"
     "remove n1 from its parent with cleanup\n"
     "draw 1 frame of 1/60 s\n"},
    // The delegate told that reloadData recycles a cell refills a row meanwhile: the reload's
    // old cells must not stay shown beside the new one, nor a cell be freed twice.
    {"table delegate refills a row while the table reloads",
     {0x00, 0x1e, 0x06, 0x02, 0x03, 0x0e, 0x0e, 0x15, 0x05, 0x0a, 0x00, 0x02, 0x00, 0x0a},
     "make n1 = TableView into n0 at z 0 (argument 3)\n"
     "arm the table delegate of n1, after the base call, for 3 calls:\n"
     "    use self: what its class offers, operation 2 with 0\n"
     "use self: what its class offers, operation 0 with 0\n"},
    // A caller's override that drops its own widget before the engine's part: in the program
    // a caller runs inside an outermost engine call (a frame, a window event), so the widget
    // waits for that call's end instead of being deleted under its own override.
    {"layout's focus override removes the layout before asking the engine",
     {0x00, 0x17, 0x04, 0x01, 0x01, 0x41, 0x00, 0x17, 0x0e, 0x02, 0x10, 0x00, 0x0f, 0x00, 0x02,
      0x09, 0x0e, 0x03, 0x09, 0x0e, 0x03, 0x49, 0x0f, 0x07},
     "make n1 = Layout into the first child at z -1 (argument 1)\n"
     "arm the focus callback of self, before the base call, for 2 calls:\n"
     "    remove self from its parent with cleanup\n"
     "draw 1 frame of 1/60 s\n"
     "make n2 = Layer into parent at z 2 (argument 3)\n"
     "find next focus up on n1\n"
     "run an acting action on child 7 of n1 over 50 ms a part\n"},
    // With its parts taken out, the scroll view is asked to take its own inner container as a
    // child, and hands it to the inner container: a loop the next walk follows without end.
    {"scroll view given its own inner container after its parts were taken out",
     {0x00, 0x19, 0x06, 0x00, 0x00, 0x0a, 0x0e, 0xf0, 0x4e, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x5f, 0x02, 0x01, 0x02, 0x0e, 0x00, 0x0c, 0x01},
     "make n1 = widget ScrollView into n0 at z -2 (argument 0)\n"
     "use n1: what its class offers, operation 240 with 78 (on a widget, its own parts: all "
     "taken out)\n"
     "make n2 = Node into self at z -2 (argument 0)\n"
     "make n3 = Node into self at z -2 (argument 2)\n"
     "add grandparent to n1 at z -2\n"
     "add self to self at z -2\n"},
    // The focused inner container of a scroll view taken out of the tree by its caller keeps
    // the focus, as any widget that leaves with it does; the world saw no exit of a part the
    // engine made, and took the focus it kept for one handed to a widget outside the scene.
    {"scroll view's focused inner container taken out and kept keeps the focus",
     {0x00, 0x19, 0x06, 0x02, 0x00, 0x00, 0x17, 0x0e, 0x02, 0x00, 0x09, 0x01, 0x00, 0x0a, 0x0e,
      0xf0, 0x02},
     "make n1 = widget ScrollView into n0 at z 0 (argument 0)\n"
     "make n2 = Layout into n1 at z 0 (argument 0)\n"
     "requestFocus on parent\n"
     "use n1: what its class offers, operation 240 with 2 (on a widget, its own parts: one "
     "taken out and kept)\n"},
    // The same as the campaign found it: the caller kept the inner container from a hook that
    // ran as it left.
    {"scroll view's focused inner container kept by a hook as it is taken out keeps the focus",
     {0x00, 0x19, 0x6c, 0x75, 0x64, 0x65, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x09,
      0x09, 0x00, 0x0f, 0x0e, 0x03, 0x03, 0x00, 0x0a, 0x0e, 0xf0, 0x02, 0x0a, 0x0e, 0xf0, 0xf0},
     "make n1 = widget ScrollView into the first child at z 0 (argument 100)\n"
     "schedule its keyed timer k0 every frame (parent)\n"
     "make n2 = Node into self at z -2 (argument 2)\n"
     "requestFocus on parent\n"
     "draw 1 frame of 1/60 s\n"
     "arm the onExit of a sibling, before the base call, for 1 call:\n"
     "    use n1: what its class offers, operation 240 with 2 (on a widget, its own parts: one "
     "taken out and kept)\n"
     "use n1: what its class offers, operation 240 with 240 (on a widget, its own parts: all "
     "taken out)\n"},
    // Told that the offset animation it replaces stopped, the table's data source asks for an
    // animated offset of its own: the one asked for first must replace it, not leave it running
    // and held by no one.
    {"table's data source starts an offset animation while one is being replaced",
     {0x00, 0x1e, 0x06, 0x02, 0x08, 0x0e, 0x0e, 0x14, 0x21, 0x0a, 0x00, 0xff, 0x03, 0x2c},
     "make n1 = TableView into n0 at z 0 (argument 8)\n"
     "arm the data source of n1, after the base call, for 2 calls:\n"
     "    use self: what its class offers, operation 255 with 3 (on a widget, its own parts: all "
     "taken out)\n"
     "use self: what its class offers, operation 0 with 0\n"},
    // A widget's focus callback takes the widget out of the scene as focus moves to it, before
    // the base call gives it the focus: the focus must not rest on it outside the scene.
    {"widget's focus callback takes it out of the scene as it gains the focus",
     {0x00, 0x17, 0x06, 0x01, 0x01, 0x00, 0x17, 0x0e, 0x0e, 0x04, 0x0e, 0x16, 0x17, 0x00, 0x02,
      0x00, 0x00, 0x09, 0x00},
     "make n1 = Layout into n0 at z -1 (argument 1)\n"
     "make n2 = Layout into n1 at z 2 (argument 4)\n"
     "arm the focus callback of n2, before the base call, for 1 call:\n"
     "    remove self from its parent with cleanup\n"
     "requestFocus on self\n"},
    // A focus search that began in the scene asks a layout on its way, whose override takes it
    // out of the scene before the engine's search hands the focus on into it: the search must
    // not end with the focus outside the scene.
    {"focus search asks on its way a layout that takes itself out of the scene",
     {0x00, 0x17, 0x06, 0x02, 0x10, 0x0a, 0x0e, 0x01, 0x00, 0x0a, 0x0e, 0x01, 0x01, 0x00, 0x17,
      0x0e, 0x02, 0x18, 0x0c, 0x00, 0x00, 0x09, 0x0f, 0x00, 0x00, 0x09, 0x0f, 0x00, 0x01, 0x09,
      0x0e, 0x01, 0x09, 0x0f, 0x00, 0x77, 0x09, 0x0e, 0x02, 0x09, 0x0f, 0x00, 0x03, 0x09, 0x0e,
      0x03, 0x09, 0x0f, 0x00, 0x04, 0x09, 0x0e, 0x04, 0x0e, 0x16, 0x17, 0x82, 0x02, 0x00, 0x00,
      0x09, 0x0f, 0x01, 0x02, 0x0c, 0x00, 0x00},
     "make n1 = Layout into n0 at z 0 (argument 16)\n"
     "use n1: what its class offers, operation 1 with 0\n"
     "use n1: what its class offers, operation 1 with 1\n"
     "make n2 = Layout into n1 at z 0 (argument 24)\n"
     "draw 1 frame of 1/60 s\n"
     "requestFocus on child 0 of n1\n"
     "find next focus left on child 0 of n1\n"
     "find next focus left on n1\n"
     "toggle focus enabled on child 0 of n1\n"
     "find next focus right on n1\n"
     "find next focus up on child 0 of n1\n"
     "find next focus up on n1\n"
     "find next focus down on child 0 of n1\n"
     "find next focus down on n1\n"
     "arm the focus callback of n2, before the base call, for 3 calls:\n"
     "    remove self from its parent with cleanup\n"
     "find next focus right on child 1 of n1\n"
     "draw 1 frame of 1/60 s\n"},
    // The fuzzer's own fault: a layout's override of the focus search takes the layout out of
    // the scene before it asks the engine's search, which then asks outside the scene, where
    // the focus may rest, as a caller that asks there itself may have it.
    {"layout's focus search override takes it out of the scene before the search",
     {0x00, 0x17, 0x06, 0x02, 0x00, 0x00, 0x17, 0x18, 0x0c, 0x09, 0x09, 0x0f, 0x0f, 0x00, 0x0e,
      0x16, 0x17, 0x82, 0x02, 0x00, 0x00, 0x09, 0x0f, 0x01, 0x02, 0x00},
     "make n1 = Layout into n0 at z 0 (argument 0)\n"
     "make n2 = Layout into self at z 0 (argument 9)\n"
     "requestFocus on child 7 of n1\n"
     "arm the focus callback of n2, before the base call, for 3 calls:\n"
     "    remove self from its parent with cleanup\n"
     "find next focus right on child 1 of n1\n"
     "make n3 = Node into self at z -2 (argument 0)\n"},
    // A layout whose one widget cannot take the focus and whose last child is a plain node: the
    // step right finds no widget past the node, falls back to that widget and steps over it
    // again, until the stack overflows. A caller need do nothing hostile here.
    {"focus stepped right past a plain node falls back to a widget that cannot take it",
     {0x00, 0x17, 0x06, 0x02, 0x10, 0x00, 0x00, 0x00, 0x04, 0x74, 0x09, 0x0f, 0x00, 0x77, 0x09,
      0x0e, 0x74, 0x73},
     "make n1 = Layout into n0 at z 0 (argument 16)\n"
     "make n2 = Node into self at z 2 (argument 116)\n"
     "toggle focus enabled on child 0 of n1\n"
     "find next focus right on n1\n"
     "end the director (purged at the next frame)\n"},
};

class WidgetsHostileScripts : public ::testing::TestWithParam<FindingRow> {};

TEST_P(WidgetsHostileScripts, PlaysWithoutAFinding)
{
    callerstest::playFinding(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Findings, WidgetsHostileScripts, ::testing::ValuesIn(kRows),
                         callerstest::findingName);

}  // namespace hostilewidgetscripts
