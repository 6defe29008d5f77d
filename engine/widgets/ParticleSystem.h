// Particle effects from property-list emitter files, the usual designer keys:
//   maxParticles, duration (−1 = endless), emissionRate (else maxParticles /
//   particleLifespan), particleLifespan(+Variance), emitterType (0 gravity,
//   1 radius), angle(+Variance), speed(+Variance), gravityx, gravityy,
//   radialAcceleration(+Variance), tangentialAcceleration(+Variance),
//   sourcePositionVariancex/y, startParticleSize(+Variance),
//   finishParticleSize(+Variance), rotationStart/End(+Variance),
//   start/finishColor{Red,Green,Blue,Alpha}(+Variance) in 0..1,
//   maxRadius(+Variance), minRadius, rotatePerSecond(+Variance),
//   blendFuncDestination (1 = additive), textureFileName (beside the file).
// Particles are left where they were emitted when the system moves; the
// system's rotation and scale apply to all of them. It is stepped once per
// frame while on stage, from a random sequence seeded by the engine seed, so
// runs repeat exactly. A missing file gives the default emitter and a log
// (null in strict picture mode). At most 4096 particles live at once.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/DrawContext.h"

namespace eng {

class Texture;
class Value;

struct EmitterConfig {
    int maxParticles = 50;
    float duration = -1.f;
    float emissionRate = 0.f;  // 0 = maxParticles / life
    float life = 1.f, lifeVar = 0.25f;
    int emitterType = 0;
    float angle = 90.f, angleVar = 20.f;
    float speed = 60.f, speedVar = 10.f;
    Vec2 gravity;
    float radialAccel = 0.f, radialAccelVar = 0.f;
    float tangentialAccel = 0.f, tangentialAccelVar = 0.f;
    Vec2 positionVar{4.f, 4.f};
    float startSize = 16.f, startSizeVar = 4.f;
    float endSize = 4.f, endSizeVar = 0.f;  // negative = same as start
    float startSpin = 0.f, startSpinVar = 0.f, endSpin = 0.f, endSpinVar = 0.f;
    float startColor[4] = {1.f, 1.f, 1.f, 1.f};
    float startColorVar[4] = {0.f, 0.f, 0.f, 0.f};
    float endColor[4] = {1.f, 1.f, 1.f, 0.f};
    float endColorVar[4] = {0.f, 0.f, 0.f, 0.f};
    float maxRadius = 0.f, maxRadiusVar = 0.f, minRadius = 0.f;
    float rotatePerSecond = 0.f, rotatePerSecondVar = 0.f;
    bool additive = false;
    std::string textureFile;

    // Reads the keys above from a dictionary; absent keys keep the defaults.
    static EmitterConfig fromValue(const Value& dict);
};

class ParticleSystem : public Node {
public:
    // Null only in strict picture mode for a missing file or picture.
    static ParticleSystem* create(const std::string& plist);
    static ParticleSystem* createWithConfig(const EmitterConfig& config, Texture* texture);
    using Node::init;
    bool init(const EmitterConfig& config, Texture* texture);

    // Every system made after this call draws from a sequence seeded by the
    // seed and its creation order.
    static void setEngineSeed(uint32_t seed);

    void stopSystem();   // emits no more; live particles finish
    void resetSystem();  // starts over
    bool isActive() const { return m_active; }
    size_t getParticleCount() const { return m_particles.size(); }
    void setAutoRemoveOnFinish(bool on) { m_autoRemove = on; }
    bool isAutoRemoveOnFinish() const { return m_autoRemove; }
    const EmitterConfig& getConfig() const { return m_config; }
    Texture* getTexture() const { return m_texture.get(); }
    void setTexture(Texture* texture);

    void update(float dt) override;
    void draw(DrawContext& ctx, const AffineTransform& world) override;

public:
    // Made through create() (public for makeAutoreleased).
    ParticleSystem() = default;

protected:
    ~ParticleSystem() override = default;

private:
    struct Particle {
        Vec2 pos;     // relative to where it was emitted
        Vec2 origin;  // the system's position (parent space) at emission
        Vec2 dir;
        float radialAccel = 0.f, tangentialAccel = 0.f;
        float angle = 0.f, degreesPerSecond = 0.f, radius = 0.f, deltaRadius = 0.f;
        float color[4] = {0, 0, 0, 0};
        float deltaColor[4] = {0, 0, 0, 0};
        float size = 0.f, deltaSize = 0.f;
        float spin = 0.f, deltaSpin = 0.f;
        float timeToLive = 0.f;
    };

    float random11();  // uniform in [-1, 1]
    void emitOne();

    EmitterConfig m_config;
    Retained<Texture> m_texture;
    std::vector<Particle> m_particles;
    std::mt19937 m_random;
    float m_elapsed = 0.f;
    float m_emitCounter = 0.f;
    bool m_active = true;
    bool m_autoRemove = false;
};

}  // namespace eng
