/*
 * Checks the object tree: activity, transforms, reparenting and lookups, each on a small hierarchy
 * built in the fixture's scene. Positions and scales are set locally and read back in world terms,
 * so the expected values follow from composing each parent's scale and offset.
 */
#include "platform/engine/scene_object.h"

#include "engine_fixture.h"

namespace underdig::engine {
namespace {

using SceneObjectTest = EngineTest;

TEST_F(SceneObjectTest, ActiveInHierarchyFollowsEveryAncestor) {
  SceneObject* a = scene().CreateObject("a");
  SceneObject* b = scene().CreateObject("b", a);
  SceneObject* c = scene().CreateObject("c", b);
  a->SetActive(false);
  EXPECT_FALSE(c->ActiveInHierarchy());
  // An ancestor being off leaves the object's own switch untouched, so turning the ancestor on
  // again is enough to bring it back.
  EXPECT_TRUE(c->ActiveSelf());
  a->SetActive(true);
  b->SetActive(false);
  EXPECT_FALSE(c->ActiveInHierarchy());
  EXPECT_TRUE(a->ActiveInHierarchy());
  b->SetActive(true);
  EXPECT_TRUE(c->ActiveInHierarchy());
}

TEST_F(SceneObjectTest, WorldPositionGoesThroughParentsAndMirrors) {
  SceneObject* a = scene().CreateObject("a");
  a->localPosition = {10, 5, 1};
  a->localScale = {-2, 3};
  SceneObject* b = scene().CreateObject("b", a);
  b->localPosition = {1, 1, 2};
  SceneObject* c = scene().CreateObject("c", b);
  c->localPosition = {1, 0, 0};
  c->localScale = {-1, 1};

  // x is 10 + (-2 * 1) = 8, y is 5 + 3 * 1 = 8; z ignores scale and just adds, 1 + 2 = 3.
  EXPECT_EQ(b->WorldPosition(), (Vec3{8, 8, 3}));
  EXPECT_EQ(c->WorldPosition(), (Vec3{6, 8, 3}));
  EXPECT_EQ(c->WorldScale(), (Vec2{2, 3}));

  c->SetWorldPosition({0, 2, 0});
  EXPECT_EQ(c->WorldPosition(), (Vec3{0, 2, 0}));
  // The inverse of the parent's transform: (0 - 8) / -2 = 4, (2 - 8) / 3 = -2, and 0 - 3 = -3.
  EXPECT_EQ(c->localPosition, (Vec3{4, -2, -3}));
}

TEST_F(SceneObjectTest, ReparentingKeepsWorldPlaceOnlyWhenAsked) {
  SceneObject* a = scene().CreateObject("a");
  a->localPosition = {4, 0, 0};
  a->localScale = {2, 2};
  SceneObject* c = scene().CreateObject("c");
  c->localPosition = {6, 2, 0};

  // To stay in place under a scale of 2, the local position becomes (6 - 4) / 2 = 1 and 2 / 2 = 1,
  // with a local scale of 0.5.
  c->SetParent(a, true);
  EXPECT_EQ(c->WorldPosition(), (Vec3{6, 2, 0}));
  EXPECT_EQ(c->WorldScale(), (Vec2{1, 1}));
  ASSERT_EQ(a->Children().size(), 1u);

  c->SetParent(nullptr);
  EXPECT_TRUE(a->Children().empty());
  EXPECT_EQ(c->WorldPosition(), (Vec3{1, 1, 0}));  // local values kept
}

TEST_F(SceneObjectTest, RefusesToParentUnderItsOwnSubtree) {
  SceneObject* a = scene().CreateObject("a");
  SceneObject* b = scene().CreateObject("b", a);
  // Accepting this would close a loop between a and b, so the call leaves both links as they were.
  a->SetParent(b);
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(b->Parent(), a);
  a->SetParent(a);
  EXPECT_EQ(a->Parent(), nullptr);
}

TEST_F(SceneObjectTest, FindsComponentsAndChildrenByTypeAndName) {
  SceneObject* root = scene().CreateObject("root");
  SceneObject* mid = scene().CreateObject("mid", root);
  SceneObject* deep = scene().CreateObject("target", mid);
  SceneObject* near = scene().CreateObject("x", root);
  auto* p1 = root->AddComponent<Probe>(&journal, "p1");
  auto* p2 = root->AddComponent<Probe>(&journal, "p2");

  // A lookup by base type matches derived components, and the first one added wins.
  EXPECT_EQ(root->GetComponent<Behaviour>(), p1);
  EXPECT_EQ(root->GetComponents<Probe>(), (std::vector<Probe*>{p1, p2}));
  EXPECT_EQ(mid->GetComponent<Probe>(), nullptr);
  EXPECT_EQ(deep->GetComponentInParent<Probe>(), p1);
  EXPECT_EQ(root->FindChild("target"), deep);
  EXPECT_EQ(root->FindChild("x"), near);
  EXPECT_EQ(root->FindChild("nobody"), nullptr);
  EXPECT_EQ(p1->gameObject, root);
}

}  // namespace
}  // namespace underdig::engine
