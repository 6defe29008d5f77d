/*
 * Simulates and draws particles from an EmitterConfig. create() reads the settings and finds the
 * picture, and init() limits the count, seeds the random numbers and starts the updates. Each
 * update() emits first, then moves the live particles and removes the expired ones, so a new
 * particle takes its first step in the same frame. An emitterType of 1 moves particles by angle
 * and radius, any other value by speed and acceleration. A particle keeps its offset and the
 * system's position at birth, from which draw() works out where it belongs now.
 */
#include "engine/widgets/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Files.h"
#include "engine/services/Value.h"

namespace eng {

namespace {

constexpr const char* kTag = "ParticleSystem";
constexpr float kDegToRad = float(std::numbers::pi / 180.0);
// Key under which the built-in soft dot is cached.
constexpr const char* kDefaultDotKey = "engine/particle-dot";
constexpr int kDefaultDotSide = 32;
// A file asking for more is held to this many live particles.
constexpr int kMaxParticles = 4096;
// A finish size of this value means "same as the start size".
constexpr float kSizeSameAsStart = -1.f;

// Shared by all systems: init() mixes the seed with the number of systems made since it was set.
// The same seed and the same order of creation thus repeat the same random numbers.
uint32_t s_engineSeed = 0;
uint32_t s_madeSinceSeed = 0;

// Paints the dot on first use and then takes it from the cache. The alpha falls with the square of
// the closeness to the centre: at half the radius a is 0.5, and 0.25 * 255 is cut to 63.
Texture* defaultDot() {
    TextureCache& cache = TextureCache::getInstance();
    if (Texture* found = cache.getTextureForKey(kDefaultDotKey)) {
        return found;
    }
    Image* image = Image::create();
    image->initWithColor(kDefaultDotSide, kDefaultDotSide, {255, 255, 255, 0});
    const float r = kDefaultDotSide / 2.f;
    for (int y = 0; y < kDefaultDotSide; ++y) {
        for (int x = 0; x < kDefaultDotSide; ++x) {
            // The half added to x and y measures from the middle of the pixel, which keeps the dot
            // symmetric.
            const float d = Vec2(float(x) + 0.5f - r, float(y) + 0.5f - r).length() / r;
            const float a = std::clamp(1.f - d, 0.f, 1.f);
            image->setPixel(x, y, {255, 255, 255, uint8_t(a * a * 255.f)});
        }
    }
    return cache.addImage(image, kDefaultDotKey);
}

// A missing key leaves the output untouched, so the defaults of EmitterConfig stand.
void readFloat(const Value& d, const char* key, float& out) {
    if (d.has(key)) {
        out = d[key].asFloat();
    }
}

// Joins the prefix and a part into the key, such as startColorRed.
void readColour(const Value& d, const char* prefix, float out[4]) {
    static const char* kParts[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int i = 0; i < 4; ++i) {
        readFloat(d, (std::string(prefix) + kParts[i]).c_str(), out[i]);
    }
}

}  // namespace

EmitterConfig EmitterConfig::fromValue(const Value& d) {
    EmitterConfig c;
    if (d.has("maxParticles")) {
        // A count of 10000 becomes 4096, and a negative one 0.
        c.maxParticles = std::clamp(d["maxParticles"].asInt(), 0, kMaxParticles);
    }
    if (d.has("emitterType")) {
        c.emitterType = d["emitterType"].asInt();
    }
    readFloat(d, "duration", c.duration);
    readFloat(d, "emissionRate", c.emissionRate);
    readFloat(d, "particleLifespan", c.life);
    readFloat(d, "particleLifespanVariance", c.lifeVar);
    readFloat(d, "angle", c.angle);
    readFloat(d, "angleVariance", c.angleVar);
    readFloat(d, "speed", c.speed);
    readFloat(d, "speedVariance", c.speedVar);
    readFloat(d, "gravityx", c.gravity.x);
    readFloat(d, "gravityy", c.gravity.y);
    readFloat(d, "radialAcceleration", c.radialAccel);
    readFloat(d, "radialAccelVariance", c.radialAccelVar);
    readFloat(d, "tangentialAcceleration", c.tangentialAccel);
    readFloat(d, "tangentialAccelVariance", c.tangentialAccelVar);
    readFloat(d, "sourcePositionVariancex", c.positionVar.x);
    readFloat(d, "sourcePositionVariancey", c.positionVar.y);
    readFloat(d, "startParticleSize", c.startSize);
    readFloat(d, "startParticleSizeVariance", c.startSizeVar);
    readFloat(d, "finishParticleSize", c.endSize);
    readFloat(d, "finishParticleSizeVariance", c.endSizeVar);
    readFloat(d, "rotationStart", c.startSpin);
    readFloat(d, "rotationStartVariance", c.startSpinVar);
    readFloat(d, "rotationEnd", c.endSpin);
    readFloat(d, "rotationEndVariance", c.endSpinVar);
    readColour(d, "startColor", c.startColor);
    readColour(d, "startColorVariance", c.startColorVar);
    readColour(d, "finishColor", c.endColor);
    readColour(d, "finishColorVariance", c.endColorVar);
    readFloat(d, "maxRadius", c.maxRadius);
    readFloat(d, "maxRadiusVariance", c.maxRadiusVar);
    readFloat(d, "minRadius", c.minRadius);
    readFloat(d, "rotatePerSecond", c.rotatePerSecond);
    readFloat(d, "rotatePerSecondVariance", c.rotatePerSecondVar);
    if (d.has("blendFuncDestination")) {
        // Any number but 1 turns additive blending off; a missing key keeps the default.
        c.additive = d["blendFuncDestination"].asInt() == 1;
    }
    c.textureFile = d["textureFileName"].asString();
    return c;
}

void ParticleSystem::setEngineSeed(uint32_t seed) {
    s_engineSeed = seed;
    s_madeSinceSeed = 0;
}

// A missing file gives null in strict mode and the default settings otherwise. An unreadable one
// gives the default settings in both modes.
ParticleSystem* ParticleSystem::create(const std::string& plist) {
    const bool strict = TextureCache::getInstance().isStrict();
    EmitterConfig config;
    Texture* texture = nullptr;
    if (!Files::shared().exists(plist)) {
        ENG_LOGW(kTag, "particle file %s missing: %s", plist.c_str(),
                 strict ? "none made" : "default emitter");
        if (strict) {
            return nullptr;
        }
    } else {
        const Value dict = Files::shared().readPlist(plist);
        if (dict.type() != Value::Type::Dict) {
            ENG_LOGW(kTag, "particle file %s unreadable: default emitter", plist.c_str());
        } else {
            config = EmitterConfig::fromValue(dict);
        }
        if (!config.textureFile.empty()) {
            // A name with a leading slash is used as it is; any other is taken from the particle
            // file's own folder.
            const std::string picture = config.textureFile.front() == '/'
                                            ? config.textureFile
                                            : Files::folderOf(plist) + config.textureFile;
            texture = TextureCache::getInstance().addImage(picture);
            if (!texture) {
                return nullptr;  // strict mode or an undecodable picture
            }
        }
    }
    return createWithConfig(config, texture ? texture : defaultDot());
}

ParticleSystem* ParticleSystem::createWithConfig(const EmitterConfig& config, Texture* texture) {
    return makeAutoreleased<ParticleSystem>(config, texture);
}

bool ParticleSystem::init(const EmitterConfig& config, Texture* texture) {
    if (!Node::init()) {
        return false;
    }
    m_config = config;
    // Clamped here too, because createWithConfig() accepts settings that did not come through
    // fromValue().
    m_config.maxParticles = std::clamp(config.maxParticles, 0, kMaxParticles);
    m_texture = texture ? texture : defaultDot();
    // Unsigned arithmetic wraps, so a large seed is no problem. With seed 0, the first three
    // systems get 0, 1 and 2.
    m_random.seed(s_engineSeed * 2654435761u + s_madeSinceSeed++);
    m_particles.reserve(size_t(m_config.maxParticles));
    scheduleUpdate();
    return true;
}

void ParticleSystem::setTexture(Texture* texture) {
    if (texture) {
        m_texture = texture;
    }
}

// Scales a variance: a base of 10 with a variance of 2 gives values from 8 to 12. Each call
// advances m_random, so adding, removing or reordering calls in emitOne() changes what a given
// seed produces.
float ParticleSystem::random11() {
    return std::uniform_real_distribution<float>(-1.f, 1.f)(m_random);
}

// Ends emission only; live particles play out their time in update().
void ParticleSystem::stopSystem() {
    m_active = false;
    m_elapsed = m_config.duration;
    m_emitCounter = 0.f;
}

// Unlike stopSystem(), this also discards the live particles.
void ParticleSystem::resetSystem() {
    m_active = true;
    m_elapsed = 0.f;
    m_emitCounter = 0.f;
    m_particles.clear();
}

void ParticleSystem::emitOne() {
    const EmitterConfig& c = m_config;
    Particle p;
    p.timeToLive = std::max(0.f, c.life + c.lifeVar * random11());
    // The rates below divide by the lifetime, so a particle without one is not made. update()
    // still counts it as emitted.
    if (p.timeToLive <= 0.f) {
        return;
    }
    p.pos = {c.positionVar.x * random11(), c.positionVar.y * random11()};
    p.origin = getPosition();
    for (int i = 0; i < 4; ++i) {
        const float start = std::clamp(c.startColor[i] + c.startColorVar[i] * random11(), 0.f, 1.f);
        const float end = std::clamp(c.endColor[i] + c.endColorVar[i] * random11(), 0.f, 1.f);
        p.color[i] = start;
        // Change per second: from 1 to 0 over two seconds is -0.5.
        p.deltaColor[i] = (end - start) / p.timeToLive;
    }
    p.size = std::max(0.f, c.startSize + c.startSizeVar * random11());
    // With the marker value no end size is drawn from the random numbers and no rate is set.
    if (c.endSize != kSizeSameAsStart) {
        const float end = std::max(0.f, c.endSize + c.endSizeVar * random11());
        p.deltaSize = (end - p.size) / p.timeToLive;
    }
    p.spin = c.startSpin + c.startSpinVar * random11();
    p.deltaSpin = (c.endSpin + c.endSpinVar * random11() - p.spin) / p.timeToLive;
    const float a = (c.angle + c.angleVar * random11()) * kDegToRad;
    if (c.emitterType == 1) {
        const float startRadius = c.maxRadius + c.maxRadiusVar * random11();
        p.radius = startRadius;
        p.deltaRadius = (c.minRadius - startRadius) / p.timeToLive;
        p.angle = a;
        // Despite its name, the field holds radians per second, to match p.angle.
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * random11()) * kDegToRad;
    } else {
        const float speed = c.speed + c.speedVar * random11();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVar * random11();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * random11();
    }
    m_particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    const EmitterConfig& c = m_config;
    if (m_active) {
        // Without a rate of its own, the emitter spreads its full count over one lifetime: 100
        // particles living 2 seconds give 50 per second.
        const float rate =
            c.emissionRate > 0.f ? c.emissionRate : (c.life > 0.f ? c.maxParticles / c.life : 0.f);
        if (rate > 0.f) {
            const float every = 1.f / rate;
            m_emitCounter += dt;
            // Time left over is carried to the next frame. At 50 per second every is 0.02, so a
            // frame of 0.05 emits two particles and keeps 0.01.
            while (m_particles.size() < size_t(std::max(0, c.maxParticles)) && m_emitCounter > every) {
                emitOne();
                m_emitCounter -= every;
            }
            if (m_particles.size() >= size_t(std::max(0, c.maxParticles))) {
                // While the system is full, the backlog is held to one interval; otherwise the
                // time saved up would burst out once places become free.
                m_emitCounter = std::min(m_emitCounter, every);
            }
        }
        m_elapsed += dt;
        // A duration of -1 emits until stopSystem() is called.
        if (c.duration != -1.f && m_elapsed > c.duration) {
            stopSystem();
        }
    }
    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            // The last particle fills the gap, so removal is cheap but the order changes. The
            // index stays, because the particle moved here has not been stepped yet.
            m_particles[i] = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        if (c.emitterType == 1) {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // Both parts are negated, so angle 0 with radius 10 lies at (-10, 0).
            p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
        } else {
            const float len = p.pos.length();
            // A particle exactly on the centre has no radial direction; the test avoids dividing
            // by zero.
            const Vec2 radial = len > 0.f ? p.pos / len : Vec2();
            const Vec2 tangential(-radial.y, radial.x);
            // The speed changes before the position, so the step below already uses the new speed.
            p.dir += (radial * p.radialAccel + tangential * p.tangentialAccel + c.gravity) * dt;
            p.pos += p.dir * dt;
        }
        for (int k = 0; k < 4; ++k) {
            p.color[k] = std::clamp(p.color[k] + p.deltaColor[k] * dt, 0.f, 1.f);
        }
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.spin += p.deltaSpin * dt;
        ++i;
    }
    if (!m_active && m_particles.empty() && m_autoRemove && getParent()) {
        // The parent may hold the last reference, so this one keeps the system alive until the
        // removal has finished.
        Retained<Node> hold(this);
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(DrawContext& ctx, const AffineTransform& world) {
    if (!m_texture || m_particles.empty()) {
        return;
    }
    // Particles stay where they were emitted: undo the system's own movement
    // since then, in its local space.
    const AffineTransform toLocal = getNodeToParentTransform().inverse();
    const Size tex = m_texture->getContentSize();
    const uint8_t shown = getDisplayedOpacity();
    for (const Particle& p : m_particles) {
        if (p.size <= 0.f || p.color[3] <= 0.f) {
            continue;
        }
        // Born with the system at x 10 and drawn with it at x 30, a particle is shifted by -20
        // when the system is neither turned nor scaled.
        const Vec2 at = p.pos + toLocal.applyVector(p.origin - getPosition());
        const float r = -p.spin * kDegToRad;  // clockwise degrees
        AffineTransform place;
        place.a = std::cos(r);
        place.b = std::sin(r);
        place.c = -std::sin(r);
        place.d = std::cos(r);
        place.tx = at.x;
        place.ty = at.y;
        AffineTransform centre;
        // Moves the quad's middle to the origin, so that place turns it about its centre and not a
        // corner; a size of 20 gives -10.
        centre.tx = -p.size / 2.f;
        centre.ty = -p.size / 2.f;
        TextureQuad quad;
        quad.texture = m_texture.get();
        quad.source = Rect(0, 0, tex.width, tex.height);
        quad.size = {p.size, p.size};
        quad.world = world.concat(place).concat(centre);
        quad.tint = {uint8_t(p.color[0] * 255.f + 0.5f), uint8_t(p.color[1] * 255.f + 0.5f),
                     uint8_t(p.color[2] * 255.f + 0.5f)};
        // The particle's alpha scales the node's opacity: 0.5 with 200 gives 100. The added half
        // rounds to the nearest whole number.
        quad.opacity = uint8_t(p.color[3] * float(shown) + 0.5f);
        quad.blend = m_config.additive ? BlendMode::Additive : BlendMode::Normal;
        ctx.drawTexture(quad);
    }
}

}  // namespace eng
