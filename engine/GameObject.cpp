#include "engine/GameObject.h"

#include <cmath>

#include "engine/Engine.h"

namespace rb {
namespace {
Vec2 rotate(Vec2 v, float degrees) {
    const float r = degrees * kPi / 180.f;
    // Most objects are not turned: cos(±0) is 1 and sin(±0) is ±0, exactly.
    const float c = r == 0.f ? 1.f : std::cos(r);
    const float s = r == 0.f ? r : std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

GameObject::GameObject(Engine& engine, std::string name)
    : mEngine(engine), mId(engine.registerObject(*this)), mName(std::move(name)) {}

GameObject::~GameObject() {
    // Components hear of their end while their children still exist, and are
    // freed only after the children, which may refer to them.
    for (auto& c : mComponents) {
        mEngine.unregisterComponent(*c);
    }
    mChildren.clear();
    mComponents.clear();
    mEngine.unregisterObject(*this);
}

std::vector<GameObject*> GameObject::children() const {
    std::vector<GameObject*> out;
    out.reserve(mChildren.size());
    for (const auto& c : mChildren) {
        out.push_back(c.get());
    }
    return out;
}

GameObject* GameObject::findChild(std::string_view name) const {
    for (const auto& c : mChildren) {
        if (c->mName == name) {
            return c.get();
        }
    }
    return nullptr;
}

GameObject* GameObject::findDescendant(std::string_view name) const {
    for (const auto& c : mChildren) {
        if (c->mName == name) {
            return c.get();
        }
        if (auto* found = c->findDescendant(name)) {
            return found;
        }
    }
    return nullptr;
}

GameObject& GameObject::createChild(std::string name) {
    auto child = std::make_unique<GameObject>(mEngine, std::move(name));
    child->mParent = this;
    mChildren.push_back(std::move(child));
    return *mChildren.back();
}

std::unique_ptr<GameObject> GameObject::detachChild(GameObject& child) {
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it) {
        if (it->get() == &child) {
            auto owned = std::move(*it);
            mChildren.erase(it);
            addBelow(-owned->mBusy, -owned->mTapTargets);
            mEngine.treeChanged();
            owned->mParent = nullptr;
            return owned;
        }
    }
    return nullptr;
}

void GameObject::setParent(GameObject& newParent, bool keepWorldPosition) {
    if (&newParent == mParent || newParent.isDescendantOf(*this) || &newParent == this ||
        mParent == nullptr) {
        return;
    }
    const Vec3 world = worldPosition();
    auto owned = mParent->detachChild(*this);
    owned->mParent = &newParent;
    newParent.mChildren.push_back(std::move(owned));
    newParent.addBelow(mBusy, mTapTargets);
    if (keepWorldPosition) {
        setWorldPosition(world);
    }
}

void GameObject::addBelow(int64_t busy, int64_t tapTargets) {
    for (GameObject* o = this; o != nullptr; o = o->mParent) {
        o->mBusy += busy;
        o->mTapTargets += tapTargets;
    }
}

bool GameObject::isDescendantOf(const GameObject& ancestor) const {
    for (auto* p = mParent; p != nullptr; p = p->mParent) {
        if (p == &ancestor) {
            return true;
        }
    }
    return false;
}

void GameObject::setActive(bool active) {
    if (active != mActive) {
        mActive = active;
        mEngine.treeChanged();
    }
}

bool GameObject::activeInHierarchy() const {
    for (const auto* o = this; o != nullptr; o = o->mParent) {
        if (!o->mActive) {
            return false;
        }
    }
    return true;
}

Vec3 GameObject::worldPosition() const {
    if (mParent == nullptr) {
        return mLocalPosition;
    }
    const Vec3 pw = mParent->worldPosition();
    const Vec3 ps = mParent->worldScale();
    const Vec2 v =
        rotate({mLocalPosition.x * ps.x, mLocalPosition.y * ps.y}, mParent->worldRotationZ());
    return {pw.x + v.x, pw.y + v.y, pw.z + mLocalPosition.z * ps.z};
}

void GameObject::setWorldPosition(Vec3 p) {
    if (mParent == nullptr) {
        mLocalPosition = p;
        return;
    }
    const Vec3 pw = mParent->worldPosition();
    const Vec3 ps = mParent->worldScale();
    const Vec2 v = rotate({p.x - pw.x, p.y - pw.y}, -mParent->worldRotationZ());
    auto safeDiv = [](float a, float b) { return b == 0.f ? 0.f : a / b; };
    mLocalPosition = {safeDiv(v.x, ps.x), safeDiv(v.y, ps.y), safeDiv(p.z - pw.z, ps.z)};
}

float GameObject::worldRotationZ() const {
    return mLocalEuler.z + (mParent != nullptr ? mParent->worldRotationZ() : 0.f);
}

Vec3 GameObject::worldScale() const {
    if (mParent == nullptr) {
        return mLocalScale;
    }
    const Vec3 ps = mParent->worldScale();
    return {ps.x * mLocalScale.x, ps.y * mLocalScale.y, ps.z * mLocalScale.z};
}

Vec2 GameObject::worldToLocal(Vec2 world) const {
    const Vec3 wp = worldPosition();
    const Vec3 ws = worldScale();
    const Vec2 v = rotate({world.x - wp.x, world.y - wp.y}, -worldRotationZ());
    auto safeDiv = [](float a, float b) { return b == 0.f ? 0.f : a / b; };
    return {safeDiv(v.x, ws.x), safeDiv(v.y, ws.y)};
}

std::vector<Component*> GameObject::components() const {
    std::vector<Component*> out;
    for (const auto& c : mComponents) {
        if (!c->mDestroyed) {
            out.push_back(c.get());
        }
    }
    return out;
}

void GameObject::attach(std::unique_ptr<Component> component) {
    component->mOwner = this;
    component->mUpdates = component->hasOwnUpdate();
    component->mJoinsHitTest = component->joinsHitTest();
    addBelow(1, component->mJoinsHitTest ? 1 : 0);  // busy: not started yet
    component->mId = mEngine.registerComponent(*component);
    Component& ref = *component;
    mComponents.push_back(std::move(component));
    mEngine.queueAwake(ref);
}

}  // namespace rb
