#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {

RectTransform& RectTransform::Require(GameObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
    return *object.AddComponent<RectTransform>();
}

void RectTransform::Awake() {
    // Under a list that is being filled many entries at a time, the batch places the entries
    // when it ends: laying out every parent here, for every rectangle of every entry, is what
    // made long lists slow to build.
    if (VerticalLayoutGroup::AnyHeld())
        for (RectTransform* above = ParentRect(); above; above = above->ParentRect())
            if (auto* group = above->GetGameObject().GetComponent<VerticalLayoutGroup>();
                group && group->IsEnabled() && group->DeferLayout())
                return;
    UpdateLayout();
}

bool RectTransform::IsScreenRoot() const {
    auto* canvas = GetGameObject().GetComponent<Canvas>();
    return canvas && canvas->IsRootCanvas();
}

RectTransform* RectTransform::ParentRect() const {
    if (IsScreenRoot()) return nullptr;
    Transform* parent = GetTransform().Parent();
    return parent ? parent->GetGameObject().GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* found = nullptr;
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        if (auto* c = t->GetGameObject().GetComponent<Canvas>()) found = c;
    return found;
}

void RectTransform::UpdateLayout() {
    // The rectangles above first, top down; interface trees are shallow.
    if (RectTransform* parent = ParentRect()) {
        parent->UpdateLayout();
        LayoutIn(parent->rect);
    } else if (IsScreenRoot()) {
        LayoutAsScreen(Input::ScreenSize());
    } else {
        LayoutIn(Rect{});
    }
}

void RectTransform::LayoutIn(const Rect& parent) {
    PlaceIn(parent, GetTransform());
    ArrangeChildren();
}

void RectTransform::PlaceIn(const Rect& parent, Transform& t) {
    glm::vec2 size = parent.Size() * (anchorMax - anchorMin) + sizeDelta;
    Rect r{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    if (!(r == rect)) rect = r;
    Place(parent.Min() + parent.Size() * (anchorMin + (anchorMax - anchorMin) * pivot), t);
}

void RectTransform::ArrangeChildren() {
    if (auto* group = GetGameObject().GetComponent<VerticalLayoutGroup>(); group && group->IsEnabled()) group->Arrange(rect);
}

void RectTransform::Place(glm::vec2 reference, Transform& t) {
    glm::vec3 lp = t.LocalPosition();
    if (placed && (lp.x != written.x || lp.y != written.y)) anchoredPosition = glm::vec2(lp) - reference;
    glm::vec2 want = reference + anchoredPosition;
    if (lp.x != want.x || lp.y != want.y) t.SetLocalPosition({want.x, want.y, lp.z});
    if (written != want || !placed) {
        written = want;
        placed = true;
    }
}

void RectTransform::LayoutAsScreen(glm::vec2 screen) {
    PlaceAsScreen(screen);
    ArrangeChildren();
}

void RectTransform::PlaceAsScreen(glm::vec2 screen) {
    // A screen-space overlay: the root covers the screen, unrotated and unscaled, so that world
    // units under it are screen pixels.
    anchorMin = anchorMax = {0, 0};
    pivot = {0.5f, 0.5f};
    sizeDelta = screen;
    anchoredPosition = screen * 0.5f;
    rect = {-screen.x * 0.5f, -screen.y * 0.5f, screen.x, screen.y};
    Transform& t = GetTransform();
    glm::vec3 centre(screen * 0.5f, 0.0f);
    if (t.Rotation() != glm::quat(1, 0, 0, 0)) t.SetRotation(glm::quat(1, 0, 0, 0));
    if (t.LocalScale() != glm::vec3(1.0f)) t.SetLocalScale(glm::vec3(1.0f));
    if (t.Position() != centre) t.SetPosition(centre);
    written = glm::vec2(t.LocalPosition());
    placed = true;
}

bool RectTransform::ScreenToLocal(glm::vec2 p, glm::vec2& local) const {
    // Overlay canvases are seen straight along +Z, so the screen point meets the rectangle's
    // plane where origin + a * X + b * Y has the point's x and y.
    const glm::mat4& m = GetTransform().LocalToWorld();
    glm::vec2 x(m[0]), y(m[1]), o(m[3]);
    float det = x.x * y.y - x.y * y.x;
    // Measured against the axes' own lengths, so that only the angle to the screen decides.
    float area = glm::length(glm::vec3(m[0])) * glm::length(glm::vec3(m[1]));
    if (!(std::abs(det) > 1e-5f * area)) return false;
    glm::vec2 d = p - o;
    local = {(d.x * y.y - d.y * y.x) / det, (x.x * d.y - x.y * d.x) / det};
    return true;
}

glm::vec2 RectTransform::LocalToScreen(glm::vec2 local) const {
    return glm::vec2(GetTransform().LocalToWorld() * glm::vec4(local, 0.0f, 1.0f));
}

Rect RectTransform::GetRect() {
    UpdateLayout();
    return rect;
}

glm::vec2 RectTransform::LocalPosition() {
    UpdateLayout();
    return glm::vec2(GetTransform().LocalPosition());
}

void RectTransform::SetLocalPosition(glm::vec2 position) {
    UpdateLayout();
    anchoredPosition += position - written;
    UpdateLayout();
}

void RectTransform::GetWorldCorners(glm::vec3 (&corners)[4]) {
    UpdateLayout();
    const glm::mat4& m = GetTransform().LocalToWorld();
    glm::vec2 lo = rect.Min(), hi = rect.Max();
    glm::vec2 local[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
    for (int i = 0; i < 4; ++i) corners[i] = glm::vec3(m * glm::vec4(local[i], 0.0f, 1.0f));
}

Rect RectTransform::ScreenRect() {
    glm::vec3 c[4];
    GetWorldCorners(c);
    glm::vec2 lo(c[0]), hi(c[0]);
    for (auto& p : c) {
        lo = glm::min(lo, glm::vec2(p));
        hi = glm::max(hi, glm::vec2(p));
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

glm::vec2 RectTransform::ScreenCenter() {
    UpdateLayout();
    return LocalToScreen(rect.Center());
}

}  // namespace engine
