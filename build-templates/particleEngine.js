// A 2D particle effect drawn into one canvas: particles spawn in an area, fly in a direction with a
// spread, fall under gravity, wander with a smooth noise, and fade, shrink and change colour over
// their lifetime. The game loads this file as a module (which also publishes the global
// ParticleEngine); the scene editor's live preview imports the same code.

export const PARTICLE_DEFAULTS = Object.freeze({
  spawnShape: "rect",
  spawnRadius: 100,
  spawnWidth: 100,
  spawnHeight: 100,
  spawnOffsetX: 50,
  spawnOffsetY: 50,
  loop: true,
  prewarm: false,
  autoplay: true,
  burstCount: 20,
  emissionRate: 20,
  maxParticles: 200,
  lifetimeMin: 1000,
  lifetimeMax: 2000,
  direction: -90,
  spread: 30,
  speedMin: 20,
  speedMax: 60,
  gravity: 0,
  noise: 0,
  sizeStart: 8,
  sizeEnd: 0,
  opacityStart: 1,
  opacityEnd: 0,
  rotationSpeed: 0,
  colorStart: "#ffffff",
  colorEnd: "#ffffff",
  sprite: "",
  blendMode: "normal",
});

const MAX_FRAME_MS = 100;
const PREWARM_STEP_MS = 33;
const DEG = Math.PI / 180;

/**
 * The settings laid over the defaults. A setting that is given replaces its default even when it
 * is 0 or empty; a numeric setting that is not a number keeps the default, since one NaN would
 * stop emission or lift the particle cap.
 */
export function particleConfig(settings) {
  const config = { ...PARTICLE_DEFAULTS };
  if (settings && typeof settings === "object") {
    for (const key of Object.keys(settings)) {
      if (settings[key] !== undefined) config[key] = settings[key];
    }
  }
  for (const key of Object.keys(PARTICLE_DEFAULTS)) {
    if (typeof PARTICLE_DEFAULTS[key] !== "number") continue;
    const n = Number(config[key]);
    config[key] = Number.isFinite(n) ? n : PARTICLE_DEFAULTS[key];
  }
  return config;
}

/** Red, green and blue of "#rgb" or "#rrggbb" (the "#" optional, any case); white otherwise. */
export function parseColor(text) {
  const m = /^#?([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(typeof text === "string" ? text : "");
  if (!m) return [255, 255, 255];
  let hex = m[1];
  if (hex.length === 3) hex = hex[0] + hex[0] + hex[1] + hex[1] + hex[2] + hex[2];
  return [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16));
}

/** A spawn position in canvas pixels for a canvas of width w and height h. */
export function spawnPoint(config, w, h, random = Math.random) {
  const cx = (w * config.spawnOffsetX) / 100;
  const cy = (h * config.spawnOffsetY) / 100;
  if (config.spawnShape === "point") return [cx, cy];
  if (config.spawnShape === "circle") {
    const r = ((Math.min(w, h) / 2) * config.spawnRadius) / 100;
    const a = random() * 2 * Math.PI;
    const d = r * Math.sqrt(random()); // even over the disc, not bunched at the centre
    return [cx + d * Math.cos(a), cy + d * Math.sin(a)];
  }
  const sw = (w * config.spawnWidth) / 100;
  const sh = (h * config.spawnHeight) / 100;
  return [cx + (random() - 0.5) * sw, cy + (random() - 0.5) * sh];
}

export class ParticleEngine {
  constructor(ctx, settings) {
    this.ctx = ctx || null;
    this.canvas = ctx ? ctx.canvas : null;
    this.config = particleConfig(settings);
    this.particles = [];
    this.running = false;
    this.paused = false;
    this.frame = null;
    this.lastTime = 0;
    this.accumulator = 0;
    this.startRGB = parseColor(this.config.colorStart);
    this.endRGB = parseColor(this.config.colorEnd);
    this.sprite = null;
    this._tick = () => this._frame();
    if (typeof this.config.sprite === "string" && this.config.sprite && typeof Image === "function") {
      // A sprite that fails to load leaves the engine drawing circles.
      this.sprite = new Image();
      this.sprite.src = this.config.sprite;
    }
    if (this.config.autoplay) this.start();
  }

  start() {
    if (this.running) return;
    this.running = true;
    this.paused = false;
    this.lastTime = performance.now();
    if (this.config.prewarm && this.config.loop) this.prewarm();
    this._schedule();
  }

  stop() {
    this.running = false;
    this.paused = false;
    this._cancel();
    this.particles.length = 0;
    this.accumulator = 0;
    this._clear();
  }

  pause() {
    this.paused = true;
  }

  resume() {
    if (!this.running) return;
    this.paused = false;
    this.lastTime = performance.now();
  }

  burst(n) {
    const count = n === undefined || n === null ? this.config.burstCount : Number(n);
    // Spawns past the cap do nothing, so a huge count costs no more than the room that is left.
    const room = Math.max(0, this.config.maxParticles - this.particles.length);
    for (let i = 0; i < Math.min(count, room); i++) this.spawn();
    if (!this.running) {
      this.start();
    } else if (this.frame === null) {
      // waking a burnt-out one-shot effect: its idle time is not elapsed time
      this.lastTime = performance.now();
      this._schedule();
    }
  }

  /** Adds one particle unless the cap is reached; whether one was added. */
  spawn() {
    const c = this.config;
    if (this.particles.length >= c.maxParticles) return false;
    const w = this.canvas ? this.canvas.width : 0;
    const h = this.canvas ? this.canvas.height : 0;
    const [x, y] = spawnPoint(c, w, h);
    const angle = (c.direction + (Math.random() - 0.5) * c.spread) * DEG;
    const speed = c.speedMin + (c.speedMax - c.speedMin) * Math.random();
    this.particles.push({
      x,
      y,
      vx: Math.cos(angle) * speed,
      vy: Math.sin(angle) * speed,
      age: 0,
      life: c.lifetimeMin + (c.lifetimeMax - c.lifetimeMin) * Math.random(),
      rotation: Math.random() * 360,
      noisePhaseX: Math.random() * 1000,
      noisePhaseY: Math.random() * 1000,
    });
    return true;
  }

  /** One simulation step of dt milliseconds: emission, then ageing and motion. */
  update(dt) {
    const c = this.config;
    if (c.loop) {
      this.accumulator += (c.emissionRate * dt) / 1000;
      while (this.accumulator >= 1) {
        if (this.particles.length >= c.maxParticles) {
          // refused spawns are paid for, not saved up
          this.accumulator -= Math.floor(this.accumulator);
          break;
        }
        this.spawn();
        this.accumulator -= 1;
      }
    }
    const s = dt / 1000;
    const list = this.particles;
    for (let i = list.length - 1; i >= 0; i--) {
      const p = list[i];
      p.age += dt;
      if (p.age >= p.life) {
        list.splice(i, 1);
        continue;
      }
      p.vy += c.gravity * s;
      p.x += p.vx * s;
      p.y += p.vy * s;
      if (c.noise !== 0) {
        const t = p.age / 1000;
        const nx = 0.5 * Math.sin(2.3 * t + p.noisePhaseX) + 0.5 * Math.sin(5.1 * t + 1.7 * p.noisePhaseX);
        const ny = 0.5 * Math.sin(2.7 * t + p.noisePhaseY) + 0.5 * Math.sin(4.3 * t + 1.3 * p.noisePhaseY);
        p.x += nx * c.noise * s;
        p.y += ny * c.noise * s;
      }
      p.rotation += c.rotationSpeed * s;
    }
  }

  /** Simulates one lifetime in coarse steps without drawing, so a looping effect starts full. */
  prewarm() {
    const span = this.config.lifetimeMax || 1000;
    for (let t = 0; t < span; t += PREWARM_STEP_MS) this.update(PREWARM_STEP_MS);
  }

  draw() {
    const ctx = this.ctx;
    if (!ctx) return;
    this._clear();
    const c = this.config;
    ctx.globalCompositeOperation = c.blendMode === "add" ? "lighter" : "source-over";
    const sprite = this.sprite && this.sprite.complete && this.sprite.naturalWidth > 0 ? this.sprite : null;
    const rotate = c.rotationSpeed !== 0;
    for (const p of this.particles) {
      const t = p.life > 0 ? Math.min(p.age / p.life, 1) : 1;
      const size = c.sizeStart + (c.sizeEnd - c.sizeStart) * t;
      const opacity = Math.max(0, c.opacityStart + (c.opacityEnd - c.opacityStart) * t);
      if (size <= 0 || opacity <= 0) continue;
      ctx.save();
      ctx.translate(p.x, p.y);
      if (rotate) ctx.rotate(p.rotation * DEG);
      ctx.globalAlpha = Math.min(opacity, 1);
      if (sprite) {
        ctx.drawImage(sprite, -size / 2, -size / 2, size, size);
      } else {
        const [r0, g0, b0] = this.startRGB;
        const [r1, g1, b1] = this.endRGB;
        const r = Math.round(r0 + (r1 - r0) * t);
        const g = Math.round(g0 + (g1 - g0) * t);
        const b = Math.round(b0 + (b1 - b0) * t);
        ctx.fillStyle = `rgb(${r}, ${g}, ${b})`;
        ctx.beginPath();
        ctx.arc(0, 0, size / 2, 0, 2 * Math.PI);
        ctx.fill();
      }
      ctx.restore();
    }
    ctx.globalCompositeOperation = "source-over";
  }

  _frame() {
    this.frame = null;
    if (!this.running) return;
    this._schedule(); // first, so a failing draw does not end the loop
    const now = performance.now();
    const dt = Math.min(Math.max(now - this.lastTime, 0), MAX_FRAME_MS);
    this.lastTime = now;
    if (this.paused) return;
    this.update(dt);
    this.draw();
    // A one-shot effect that has burnt out waits for the next burst() without asking for frames.
    if (!this.config.loop && this.particles.length === 0) this._cancel();
  }

  _schedule() {
    if (this.frame === null) this.frame = requestAnimationFrame(this._tick);
  }

  _cancel() {
    if (this.frame !== null) cancelAnimationFrame(this.frame);
    this.frame = null;
  }

  _clear() {
    if (this.ctx && this.canvas) this.ctx.clearRect(0, 0, this.canvas.width, this.canvas.height);
  }
}

if (typeof window !== "undefined") window.ParticleEngine = ParticleEngine;

export default ParticleEngine;
