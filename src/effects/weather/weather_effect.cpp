/*
 * Runs one weather effect as a task that drives its own private list of particle tasks.
 * StartCommon fills the list and joins the application's tasks; from then on Frame rebuilds the
 * view, moves the particles when the interval is over and draws them from the screen points of
 * their last move. SetCount adds particles at once but only records a surplus, which Frame removes
 * after later moves. Stop empties everything, so a new start begins from zero.
 */
#include "effects/weather/weather_effect.h"

#include <algorithm>

#include "resources/gray_map.h"
#include "graphics/surface.h"
#include "platform/clock.h"

// ---- particles ----

CWeatherParticle::CWeatherParticle(CWeatherEffect& owner, const char* taskName) : owner_(owner) {
  name = taskName;
  // Slot 0 moves and slot 1 draws, so Frame can run either pass without the other.
  SetProc<&CWeatherParticle::MoveProc>(0);
  SetProc<&CWeatherParticle::DrawProc>(1);
}

void CWeatherParticle::Spawn() {
  position.x = RandomUnit() * CWeatherEffect::kHalfX;
  // Gives heights of about 5 to 15, well above the floor at −5, so particles do not all arrive
  // together.
  position.y = 10.0f + RandomUnit() * 5.0f;
  position.z = RandomUnit() * CWeatherEffect::kHalfZ;
  velocity = Vec3{};
  visible = 0;
}

ScreenPoint CWeatherParticle::ProjectLocal(const Vec3& local) const {
  const Vec3 v = TransformPoint(local, Translation(position) * owner_.view);
  const CDirectDrawSurface* target = owner_.backBuffer;
  // Without a target a picture of 800 × 600 is assumed, so visibility is still worked out.
  return Project(v, target ? target->Width() : 800, target ? target->Height() : 600);
}

void CWeatherParticle::Drift(float gravity) {
  velocity.y -= gravity;
  if (owner_.wind.y != 0.0f) {
    velocity.x += RandomUnit() * 0.002f;
    velocity.y += RandomUnit() * 0.002f;
    velocity.z += RandomUnit() * 0.002f;
  }
  velocity.x += owner_.wind.x;
  velocity.z += owner_.wind.z;
  // Damping sets a final speed: at gravity 0.0012 the fall settles near 0.0012 × 0.97 / 0.03 =
  // 0.039 per move, about 390 moves for 15 units.
  velocity.x *= 0.97f;
  velocity.y *= 0.97f;
  velocity.z *= 0.97f;
  position.x += velocity.x;
  position.y += velocity.y;
  position.z += velocity.z;
  if (position.y < CWeatherEffect::kFloor) Spawn();
  if (position.x < -CWeatherEffect::kHalfX) position.x = CWeatherEffect::kHalfX;
  else if (position.x > CWeatherEffect::kHalfX) position.x = -CWeatherEffect::kHalfX;
  if (position.z < -CWeatherEffect::kHalfZ) position.z = CWeatherEffect::kHalfZ;
  else if (position.z > CWeatherEffect::kHalfZ) position.z = -CWeatherEffect::kHalfZ;
  // Comes last, so the screen point matches the position after any respawn or wrap.
  screen = ProjectLocal(Vec3{0.0f, 0.0f, 0.01f});
  visible = screen.visible ? 1 : 0;
}

// ---- the effect ----

CWeatherEffect::CWeatherEffect(CTaskManager& appTasks, const char* taskName, uint32_t moveInterval)
    : interval(moveInterval), appTasks_(appTasks) {
  name = taskName;
  SetProc<&CWeatherEffect::Frame>(0);
}

CWeatherEffect::~CWeatherEffect() {
  // An effect that was never started is not in the list, hence the check; appTasks_ must outlive
  // the effect.
  if (appTasks_.Contains(this)) appTasks_.Remove(this);
  particles.Clear();
}

bool CWeatherEffect::StartCommon(int startCount, CDirectDrawSurface* target,
                                 const CGrayMap* weatherMask, float depthThreshold) {
  if (running) return false;
  running = 1;
  // Stop leaves this set, and it has to be cleared before the effect joins the tasks again.
  killRequested = 0;
  backBuffer = target;
  mask = weatherMask;
  threshold = depthThreshold;
  appTasks_.Add(this, kPriorityWeather);
  AddParticles(startCount);
  // Particles made while stopped wait in the list; the count covers them too, so that later
  // counts compare against what is really there.
  count = ListedParticles();
  view = ViewMatrix(cameraPosition, cameraDirection);
  // Lies one interval ahead, so the first move comes after two: with 64 ms and a start at 1000,
  // lastMove is 1064 and the move is due at 1128.
  lastMove = TimeGetTime() + interval;
  return true;
}

void CWeatherEffect::AddParticles(int n) {
  n = std::min(n, kMaxParticles - ListedParticles());
  for (int i = 0; i < n; ++i) {
    CWeatherParticle* p = NewParticle();
    // Called here because a virtual call from the base constructor would not reach
    // CRainDrop::Spawn.
    p->Spawn();
    particles.AddOwned(p, kParticlePriority, 1);
  }
}

void CWeatherEffect::Stop() {
  if (!running) return;
  killRequested = 1;
  running = 0;
  particles.Clear();
  pendingRemovals = 0;
  count = 0;
  ReleasePictures();
}

void CWeatherEffect::SetCount(int n) {
  if (n <= 0) {
    Stop();
    count = 0;
    return;
  }
  n = std::min(n, kMaxParticles);
  if (n == count) return;
  if (n < count) {
    // Going from 120 to 50 leaves 70 waiting; a following 100 cancels 50 of them and adds none, so
    // 20 still have to go.
    pendingRemovals += count - n;
  } else {
    // Removals still waiting are cancelled first; otherwise they would later take particles
    // that the new count wants to keep.
    const int cancelled = std::min(pendingRemovals, n - count);
    pendingRemovals -= cancelled;
    AddParticles(n - count - cancelled);
  }
  count = n;
}

int CWeatherEffect::ListedParticles() {
  int n = 0;
  for (CTask* t = particles.Head()->next; t && t != particles.Tail(); t = t->next) ++n;
  return n;
}

const CGrayMap* CWeatherEffect::MaskFor(float z) const {
  // Compares the particle's world z, not its distance from the camera; null tells the caller to
  // draw without a mask.
  return (mask && !mask->Empty() && z >= threshold) ? mask : nullptr;
}

int CWeatherEffect::Frame() {
  view = ViewMatrix(cameraPosition, cameraDirection);
  const uint32_t now = TimeGetTime();
  const bool drawing = !(sceneUpdateFlag_ && *sceneUpdateFlag_);
  // Signed: the first move is due only once lastMove (set ahead at the start) has passed.
  const bool moveDue = interval == 0 ||
                       static_cast<int32_t>(now - lastMove) >= static_cast<int32_t>(interval);
  if (moveDue) {
    lastMove = now;
    particles.Run(0);
  }
  if (drawing) particles.Run(1);
  particles.EndFrame();
  // Visibility changes only with a move, so the surplus is looked for after moves.
  if (!moveDue) return 0;
  for (CTask* t = particles.Head()->next; pendingRemovals > 0 && t && t != particles.Tail(); t = t->next) {
    // The priority guards the cast below, and skipping particles already marked keeps one from
    // being counted twice.
    if (t->priority != kParticlePriority || t->killRequested) continue;
    // Visible particles are passed over so that none vanishes on screen; what is left of the
    // surplus waits for later moves.
    if (static_cast<CWeatherParticle*>(t)->visible) continue;
    t->killRequested = 1;
    --pendingRemovals;
  }
  return 0;
}
