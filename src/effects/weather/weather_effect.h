// What rain, snow and leaves share: a task at the weather priority that keeps its particles as
// owned tasks in a private task list (procs[0] moves a particle, procs[1] draws it), the world
// box they fall through, the camera, the wind, and the count with its pending removals.
#pragma once
#include <cstdint>

#include "base/task.h"
#include "effects/weather/geometry.h"

class CDirectDrawSurface;
class CGrayMap;
class CWeatherEffect;

class CWeatherParticle : public CTask {
 public:
  CWeatherParticle(CWeatherEffect& owner, const char* taskName);

  // (Re)starts at a random point above the box, at rest and not yet visible.
  virtual void Spawn();

  Vec3 position;
  Vec3 velocity;
  int visible = 0;
  ScreenPoint screen;  // where the last move put it

 protected:
  virtual void Move() = 0;
  virtual void Draw() = 0;
  // The screen point of a local point of the particle, through T(position) × view.
  ScreenPoint ProjectLocal(const Vec3& local) const;
  // Falling with gravity and wind, damped, wrapped at the box's sides, respawned at the floor;
  // then projected. Shared by flakes and leaves.
  void Drift(float gravity);
  CWeatherEffect& owner_;

 private:
  int MoveProc() { Move(); return 0; }
  int DrawProc() { Draw(); return 0; }
};

class CWeatherEffect : public CTask {
 public:
  static constexpr float kHalfX = 5.0f, kHalfZ = 5.0f, kFloor = -5.0f;
  static constexpr uint32_t kParticlePriority = 0x80000000u;
  static constexpr int kStartCount = 120;
  // Counts beyond this are cut to it: each particle is a task of its own, and a mistyped count
  // would otherwise exhaust memory.
  static constexpr int kMaxParticles = 20000;

  CWeatherEffect(CTaskManager& appTasks, const char* taskName, uint32_t moveInterval);
  ~CWeatherEffect() override;

  // Stops and destroys every particle; snow and leaves release their pictures.
  void Stop();
  // n ≤ 0 stops; fewer removes the surplus as particles leave the view; more adds particles.
  void SetCount(int n);
  void SetCamera(const Vec3& position) { cameraPosition = position; }
  void SetDirection(const Vec3& radians) { cameraDirection = radians; }
  void SetWind(const Vec3& w) { wind = w; }
  // While *flag is non-zero (the scene is being updated) particles move but are not drawn.
  void SetSceneUpdateFlag(const int* flag) { sceneUpdateFlag_ = flag; }

  // The task step: view matrix, moves when the interval has passed, draws, removals.
  int Frame();

  bool Running() const { return running != 0; }
  // Particles in the private list (including those waiting for destruction this frame).
  int ListedParticles();
  // Draws through the mask for particles at or beyond the depth threshold.
  const CGrayMap* MaskFor(float z) const;

  int running = 0;
  CTaskManager particles;
  int count = 0;
  int pendingRemovals = 0;
  uint32_t interval;  // 0: every frame
  uint32_t lastMove = 0;
  Vec3 cameraPosition{0.0f, 0.0f, -2.0f};
  Vec3 cameraDirection;
  Vec3 wind;
  float threshold = 0.0f;
  CDirectDrawSurface* backBuffer = nullptr;
  const CGrayMap* mask = nullptr;
  Mat4 view;

 protected:
  // The common part of Start. False when already running.
  bool StartCommon(int startCount, CDirectDrawSurface* target, const CGrayMap* weatherMask,
                   float depthThreshold);
  virtual CWeatherParticle* NewParticle() = 0;
  virtual void ReleasePictures() {}
  void AddParticles(int n);

 private:
  CTaskManager& appTasks_;
  const int* sceneUpdateFlag_ = nullptr;
};
