/*
 * Checks how a scene's cameras see and draw it, on a fixture that owns the director and runs
 * frames: the default camera a new scene holds, window-to-clip mapping in the 2D and 3D
 * projections, look-at and world-transform view matrices, screen point hit tests, per-camera draw
 * passes filtered by masks, and stepping of a scene's optional worlds. Each test builds scenes
 * with Scene::create, starts them with the fixture's runScene and advances them with frame().
 * Results are read back through the camera's matrices or through records the nodes and worlds
 * leave. TracingNode writes into the fixture's trace, so a test clears it before a frame and
 * counts the entries after. FakePhysicsWorld and FakeNavMesh write into a StepLog, which shows
 * which worlds a frame stepped and drew, and in what order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/PoolManager.h"
#include "engine/foundation/Vec4.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneHooks.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/support/DirectorFixture.h"

using namespace engine;
using scenetest::TracingNode;

namespace {

// The trace vector is handed to TracingNode::create. Tests clear it before a frame and compare its
// size with the number of draws they expect.
class CameraTest : public testsupport::DirectorFixture {
protected:
    std::vector<std::string> trace;
};

// Transforms the point (x, y, 0, 1) by m and returns the homogeneous result without dividing by w.
// Under the orthographic matrix w stays 1, so x and y are already clip coordinates.
Vec4 clipOf(const Mat4& m, float x, float y)
{
    Vec4 v(x, y, 0.0f, 1.0f);
    m.transformVector(&v);
    return v;
}

// A fresh scene's only child is its default camera, and its content size is the window. Removing
// every child leaves that camera in place.
TEST_F(CameraTest, NewSceneHoldsOnlyItsDefaultCameraAndFillsTheWindow)
{
    Scene* scene = Scene::create();
    ASSERT_EQ(scene->getChildrenCount(), 1);
    Camera* camera = scene->getDefaultCamera();
    EXPECT_EQ(scene->getChildren().at(0), camera);
    EXPECT_TRUE(scene->getContentSize().equals(director->getWinSize()));
    scene->addChild(Node::create());
    scene->addChild(Node::create());
    scene->removeAllChildren();
    ASSERT_EQ(scene->getChildrenCount(), 1);
    EXPECT_EQ(scene->getChildren().at(0), camera);

    // The camera's scene, the global default camera and the scene's camera list are read only
    // after the scene runs.
    runScene(scene);
    EXPECT_EQ(camera->getScene(), scene);
    EXPECT_EQ(Camera::getDefaultCamera(), camera);
    ASSERT_EQ(scene->getCameras().size(), 1u);
    EXPECT_EQ(scene->getCameras()[0], camera);
}

// In the 2D projection the default camera's view is the identity, so the view-projection alone
// maps the window onto clip space. The origin lands at (-1, -1) and the window's full width and
// height at (1, 1).
TEST_F(CameraTest, OrthographicViewProjectionMapsTheWindowToClipSpace)
{
    director->setProjection(Director::Projection::_2D);
    Camera* camera = Scene::create()->getDefaultCamera();
    const Size& win = director->getWinSize();
    EXPECT_EQ(camera->getType(), Camera::Type::ORTHOGRAPHIC);
    const Mat4& view = camera->getViewMatrix();
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(view.m[i], Mat4::IDENTITY.m[i]);
    }
    const Vec4 bottomLeft = clipOf(camera->getViewProjectionMatrix(), 0, 0);
    const Vec4 topRight = clipOf(camera->getViewProjectionMatrix(), win.width, win.height);
    EXPECT_FLOAT_EQ(bottomLeft.x, -1.0f);
    EXPECT_FLOAT_EQ(bottomLeft.y, -1.0f);
    EXPECT_FLOAT_EQ(topRight.x, 1.0f);
    EXPECT_FLOAT_EQ(topRight.y, 1.0f);
}

// Each point is unprojected at depth 0.5 and projected back, and must return within 0.01 in both
// projections. A fresh scene is made for each projection, so its default camera picks up the
// projection just set.
TEST_F(CameraTest, ProjectionRoundTripsInBothProjections)
{
    const Vec2 points[] = {{0, 0}, {160, 240}, {12.5f, 400}, {319, 1}};
    for (Director::Projection projection : {Director::Projection::_2D, Director::Projection::_3D}) {
        director->setProjection(projection);
        Camera* camera = Scene::create()->getDefaultCamera();
        for (const Vec2& p : points) {
            SCOPED_TRACE(testing::Message()
                         << static_cast<int>(projection) << " " << p.x << "," << p.y);
            // Depth 0.5 lies between the near and far planes, so the round trip goes through the
            // whole inverse of the view-projection.
            const Vec3 world = camera->unprojectGL(Vec3(p.x, p.y, 0.5f));
            const Vec2 back = camera->projectGL(world);
            EXPECT_NEAR(back.x, p.x, 1e-2f);
            EXPECT_NEAR(back.y, p.y, 1e-2f);
        }
        if (projection == Director::Projection::_3D) {
            // The 3D camera looks at the window centre from the eye distance.
            const Size& win = director->getWinSize();
            const Vec2 centre = camera->projectGL(Vec3(win.width / 2, win.height / 2, 0));
            EXPECT_NEAR(centre.x, win.width / 2, 1e-2f);
            EXPECT_NEAR(centre.y, win.height / 2, 1e-2f);
            // The plane z = 0 must fill the window: its origin projects to the window's corner,
            // allowed half a point.
            const Vec2 corner = camera->projectGL(Vec3(0, 0, 0));
            EXPECT_NEAR(corner.x, 0.0f, 0.5f);
            EXPECT_NEAR(corner.y, 0.0f, 0.5f);
        }
    }
}

// A camera shifted to look at a point from off its axes sees through the same view matrix as
// the look-at matrix built from its position, that point and the up direction.
TEST_F(CameraTest, LookAtGivesTheLookAtViewMatrix)
{
    // This camera is made without a scene, so nothing else sets its view.
    Camera* camera = Camera::create();
    ASSERT_NE(camera, nullptr);
    const Vec3 eye(120.0f, -40.0f, 300.0f);
    const Vec3 target(10.0f, 20.0f, -5.0f);
    const Vec3 up(0.2f, 1.0f, 0.1f);
    // The position is set before lookAt, which aims from wherever the camera stands. In the other
    // order the camera would look from its old place, and its view would not match a matrix built
    // from eye.
    camera->setPosition3D(eye);
    camera->lookAt(target, up);
    Mat4 expected;
    Mat4::createLookAt(eye, target, up, &expected);
    const Mat4& view = camera->getViewMatrix();
    for (int i = 0; i < 16; ++i) {
        // The two matrices are compared element by element with 1e-3 slack, for rounding between
        // the camera's own rotation and createLookAt.
        EXPECT_NEAR(view.m[i], expected.m[i], 1e-3f) << i;
    }
}

// The view is the inverse of the camera's world transform however that changed since it was
// last read: the camera's own geometry, an ancestor's, its place in the tree, a transform set
// directly, an extra transform, or the loss of its parent.
TEST_F(CameraTest, ViewFollowsEveryChangeToTheWorldTransform)
{
    // Each case names one change to the root, the holder between root and camera, or the camera
    // itself. The loop rebuilds the whole tree for every case, so no case sees another's change.
    struct Case {
        const char* name;
        std::function<void(Node* root, Node* holder, Camera* camera)> change;
    };
    Mat4 shifted;
    Mat4::createTranslation(3.0f, -9.0f, 0.0f, &shifted);
    // The stretch makes the set transform more than a translation, so an inverse that followed
    // only the position would differ from the expected one.
    shifted.m[0] = 2.0f;  // and stretched along x
    const Case cases[] = {
        {"camera moved", [](Node*, Node*, Camera* c) { c->setPosition(30.0f, -7.0f); }},
        {"camera shifted", [](Node*, Node*, Camera* c) { c->setRotation(20.0f); }},
        {"parent moved", [](Node*, Node* h, Camera*) { h->setPosition(-12.0f, 44.0f); }},
        {"parent scaled", [](Node*, Node* h, Camera*) { h->setScale(2.0f); }},
        {"root shifted", [](Node* r, Node*, Camera*) { r->setRotation(90.0f); }},
        {"parent transform set",
         [shifted](Node*, Node* h, Camera*) { h->setNodeToParentTransform(shifted); }},
        {"extra transform on the parent",
         [shifted](Node*, Node* h, Camera*) { h->setAdditionalTransform(&shifted); }},
        {"moved to the root",
         [](Node* r, Node*, Camera* c) {
             // The retain keeps the camera alive while it has no parent. The release after
             // addChild leaves the root as its only holder.
             c->retain();
             c->removeFromParent();
             r->addChild(c);
             c->release();
         }},
        {"parent destroyed",
         [](Node* r, Node*, Camera* c) {
             // Only the camera stays: the root and the holder under it go.
             c->retain();
             // After the pool clear the root is its tree's only holder, so releasing it destroys
             // the root and the holder. The camera, retained first, survives without a parent, and
             // its view must then come from its own transform alone.
             r->release();
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Node* root = Node::create();
        // Nothing else holds the root once the pool is cleared. It is released at the end of the
        // case, unless the case gave it up itself.
        root->retain();
        root->setPosition(5.0f, 6.0f);
        Node* holder = Node::create();
        holder->setPosition(100.0f, 50.0f);
        root->addChild(holder);
        Camera* camera = Camera::create();
        camera->setPosition(10.0f, 20.0f);
        holder->addChild(camera);
        // From here on only the tree holds the nodes.
        PoolManager::getInstance()->getCurrentPool()->clear();
        // Reading first makes the camera compute and keep its matrices, so the checks below show
        // that each change replaces the kept answer rather than producing a first one.
        camera->getViewProjectionMatrix();  // the answer before the change is kept

        // The destroyed-parent case has already released the root, so at the end the reference it
        // took on the camera is the one to drop.
        const bool rootKept = std::string(test.name) != "parent destroyed";
        test.change(root, holder, camera);
        Mat4 expected;
        // The expected view is the inverse of the camera's world transform. The ASSERT stops the
        // case if that transform has no inverse.
        ASSERT_TRUE(camera->getNodeToWorldTransform().getInversed(&expected));
        const Mat4& view = camera->getViewMatrix();
        Mat4 expectedViewProjection;
        // The expected view-projection is the projection times the view, in that order.
        Mat4::multiply(camera->getProjectionMatrix(), expected, &expectedViewProjection);
        const Mat4& viewProjection = camera->getViewProjectionMatrix();
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(view.m[i], expected.m[i], 1e-4f) << i;
            EXPECT_NEAR(viewProjection.m[i], expectedViewProjection.m[i], 1e-4f) << i;
        }
        if (rootKept) {
            root->release();
        } else {
            camera->release();
        }
    }
}

// The screen point is taken through the camera into world space, then by the given world-to-local
// matrix, and tested against the rectangle; hit receives the point found. Rect (100, 100, 50, 20)
// covers x 100..150 and y 100..120, so (120, 110) is inside and (99, 110) lies one point to its
// left.
TEST_F(CameraTest, ScreenPointHitTest)
{
    Camera* camera = Scene::create()->getDefaultCamera();
    const Rect rect(100, 100, 50, 20);
    Vec3 hit;
    EXPECT_TRUE(isScreenPointInRect(Vec2(120, 110), camera, Mat4::IDENTITY, rect, &hit));
    EXPECT_NEAR(hit.x, 120.0f, 1e-3f);
    EXPECT_NEAR(hit.y, 110.0f, 1e-3f);
    EXPECT_FALSE(isScreenPointInRect(Vec2(99, 110), camera, Mat4::IDENTITY, rect, nullptr));
    // Into a node moved by (100, 100): its local rectangle starts at its origin.
    Mat4 worldToLocal;
    // Translating by (-100, -100) maps the point (120, 110) to local (20, 10), inside Rect(0, 0,
    // 50, 20).
    Mat4::createTranslation(-100, -100, 0, &worldToLocal);
    EXPECT_TRUE(
        isScreenPointInRect(Vec2(120, 110), camera, worldToLocal, Rect(0, 0, 50, 20), nullptr));
    // A rectangle of zero height takes no point, and without a camera the answer is false.
    EXPECT_FALSE(isScreenPointInRect(Vec2(120, 110), camera, Mat4::IDENTITY, Rect(100, 100, 50, 0),
                                     nullptr));
    EXPECT_FALSE(isScreenPointInRect(Vec2(120, 110), nullptr, Mat4::IDENTITY, rect, nullptr));
}

// Three cameras, flagged by the scene's default, 2 and 4, each draw a node whose mask admits them
// all. Hiding one camera, moving another to depth -1 and narrowing the mask each change the number
// of draws in a frame and the cameras' order.
TEST_F(CameraTest, CamerasRenderInDepthThenEntryOrderAndInvisibleOnesAreSkipped)
{
    Scene* scene = Scene::create();
    TracingNode* seen = TracingNode::create("node", &trace);
    // The mask is a set of camera flag bits. 1|2|4 admits the cameras flagged 2 and 4, and, as the
    // three draws counted below show, the default camera as well.
    seen->setCameraMask(1 | 2 | 4);
    scene->addChild(seen);
    Camera* second = Camera::create();
    second->setCameraFlag(2);
    Camera* third = Camera::create();
    third->setCameraFlag(4);
    scene->addChild(second);
    scene->addChild(third);
    std::vector<int> flags;
    seen->onEnterCallback = nullptr;
    runScene(scene);
    ASSERT_EQ(scene->getCameras().size(), 3u);
    EXPECT_EQ(scene->getCameras()[1], second);
    EXPECT_EQ(scene->getCameras()[2], third);

    // Draw order per frame: one draw per visible camera that the mask admits.
    trace.clear();
    frame();
    EXPECT_EQ(trace.size(), 3u);
    third->setVisible(false);
    // With depth -1 the second camera sorts ahead of the default one, so the scene orders cameras
    // by depth first. The hidden third camera is skipped, leaving two draws.
    second->setDepth(-1);
    trace.clear();
    frame();
    EXPECT_EQ(trace.size(), 2u);
    EXPECT_EQ(scene->getCameras()[0], second);
    // Mask 2 admits only the second camera, so the node is drawn once.
    seen->setCameraMask(2);
    trace.clear();
    frame();
    EXPECT_EQ(trace.size(), 1u);
    // Once the frame has drawn with every camera, no camera is left as the one being visited.
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
}

// ---- optional worlds

struct StepLog {
    std::vector<std::string> calls;
};

// Logs "2d" on every update and reports the constructor's flag as its auto-step setting. This lets
// the test see that the scene steps it only when auto-step is on.
class FakePhysicsWorld : public PhysicsWorld {
public:
    FakePhysicsWorld(StepLog* log, bool autoStep) : log_(log), autoStep_(autoStep) {}
    bool isAutoStep() const override { return autoStep_; }
    void update(float /*deltaTime*/) override { log_->calls.push_back("2d"); }

private:
    StepLog* log_;
    bool autoStep_;
};

// Autoreleases itself in its constructor, so the bare new the test uses hands setNavMesh a
// pool-owned object. It logs its updates and its debug draws.
class FakeNavMesh : public NavMesh {
public:
    explicit FakeNavMesh(StepLog* log) : log_(log) { autorelease(); }
    void update(float /*deltaTime*/) override { log_->calls.push_back("nav"); }
    void debugDraw(Renderer* /*renderer*/) override { log_->calls.push_back("navDraw"); }

private:
    StepLog* log_;
};

// With a world that does not auto-step and a mesh drawn through the default camera, a frame logs
// the mesh's update and then its draw, with no physics step. After swapping in an auto-step world
// and taking the mesh out, a frame logs the physics step alone.
TEST_F(CameraTest, SceneStepsOnlyTheWorldsItHas)
{
    Scene* scene = Scene::create();
    runScene(scene);
    frame();  // no worlds: nothing to step

    StepLog log;
    // The world is passed by unique_ptr, so the test keeps no pointer to it.
    scene->setPhysicsWorld(std::make_unique<FakePhysicsWorld>(&log, false));
    scene->setNavMesh(new FakeNavMesh(&log), scene->getDefaultCamera());
    frame();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"nav", "navDraw"}));
    scene->setPhysicsWorld(std::make_unique<FakePhysicsWorld>(&log, true));
    // A null mesh and a null camera take the navigation mesh out of the scene.
    scene->setNavMesh(nullptr, nullptr);
    log.calls.clear();
    frame();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"2d"}));
}

}  // namespace
