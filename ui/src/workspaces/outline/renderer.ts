// The live sticker: drawn on the GPU from the two previews the back end writes at preparation
// (the subject, and the distance field as red high byte, green low byte, blue coverage), one
// full-canvas pass per change of the settings; without WebGL 2 only the subject and a solid
// background are drawn.
import type { OutlineConfig } from "./config";
import { BLACK, NEAR_BLACK, SILHOUETTE, WHITE, clamp, parseColor, shadowShift, styleReach, type Prepared, type Rect } from "./geometry";

const VERTEX = `#version 300 es
in vec2 a_pos;
void main() { gl_Position = vec4(a_pos, 0.0, 1.0); }`;

const FRAGMENT = `#version 300 es
precision highp float;
uniform sampler2D u_fg;
uniform sampler2D u_sdf;
uniform vec4 u_rect;      // work pixels
uniform vec2 u_work;      // work canvas size
uniform vec2 u_canvas;    // canvas pixels
uniform float u_maxDist;
uniform float u_aa;
uniform int u_style;      // 0 solid, 1 double, 2 dashed, 3 glow
uniform vec4 u_band;      // gap, width, feather (fraction), outer width
uniform float u_dashBase;
uniform vec4 u_glow;      // sigma, intensity, core edge (0/1), unused
uniform vec4 u_shadow;    // enabled, opacity, blur, caster
uniform vec2 u_shadowShift;
uniform vec3 u_offset;    // enabled, x, y
uniform float u_solidBg;
uniform vec3 u_cColor, u_cOuter, u_cDashBase, u_cShadow, u_cOffset, u_cBg;
out vec4 outColor;

vec2 field(vec2 p) {
  if (p.x < 0.0 || p.y < 0.0 || p.x > u_work.x || p.y > u_work.y) return vec2(u_maxDist, 0.0);
  ivec2 size = textureSize(u_sdf, 0);
  vec2 q = p / u_work * vec2(size) - 0.5;
  vec2 f = fract(q);
  ivec2 i0 = ivec2(floor(q));
  vec2 acc[4];
  for (int k = 0; k < 4; k++) {
    ivec2 o = ivec2(k & 1, k >> 1);
    ivec2 t = clamp(i0 + o, ivec2(0), size - 1);
    vec4 s = texelFetch(u_sdf, t, 0);
    acc[k] = vec2((floor(s.r * 255.0 + 0.5) * 256.0 + floor(s.g * 255.0 + 0.5)) / 65535.0 * u_maxDist, s.b);
  }
  return mix(mix(acc[0], acc[1], f.x), mix(acc[2], acc[3], f.x), f.y);
}

void over(inout vec4 acc, vec3 c, float a) {
  if (a <= 0.00001) return;
  a = min(a, 1.0);
  acc = vec4(c * a, a) + acc * (1.0 - a);
}

void main() {
  vec2 frac = vec2(gl_FragCoord.x / u_canvas.x, 1.0 - gl_FragCoord.y / u_canvas.y);
  vec2 p = u_rect.xy + frac * u_rect.zw;
  float aa = max(0.75, u_aa);
  vec4 acc = u_solidBg > 0.5 ? vec4(u_cBg, 1.0) : vec4(0.0);
  if (u_offset.x > 0.5) over(acc, u_cOffset, field(p - u_offset.yz).y);
  if (u_shadow.x > 0.5 && u_shadow.y > 0.0001) {
    float ds = field(p - u_shadowShift).x - u_shadow.w;
    float b = u_shadow.z;
    float cov;
    if (b <= 0.6) cov = 1.0 - smoothstep(-aa, aa, ds);
    else { float t = 1.0 - smoothstep(-0.35 * b, 1.35 * b, ds); cov = t * (0.45 + 0.55 * t); }
    over(acc, u_cShadow, cov * u_shadow.y);
  }
  float d = field(p).x;
  float g = u_band.x, w = u_band.y;
  float gate = g <= 0.01 ? 1.0 : smoothstep(g - aa, g + aa, d);
  if (u_style == 0) {
    over(acc, u_cColor, gate * (1.0 - smoothstep(g + w - u_band.z * w - aa, g + w + aa, d)));
  } else if (u_style == 1) {
    float T = g + w + u_band.w;
    over(acc, u_cOuter, gate * (1.0 - smoothstep(T - aa, T + aa, d)));
    over(acc, u_cColor, gate * (1.0 - smoothstep(g + w - aa, g + w + aa, d)));
  } else if (u_style == 2) {
    if (u_dashBase > 0.01) over(acc, u_cDashBase, 1.0 - smoothstep(u_dashBase - aa, u_dashBase + aa, d));
  } else {
    float sigma = u_glow.x, cutoff = 2.15 * sigma;
    if (d < cutoff) {
      float fade = 1.0 - smoothstep(0.72 * cutoff, cutoff, d);
      float halo = exp(-pow(d / sigma, 1.5)) * u_glow.y * fade;
      float core = u_glow.z > 0.5 ? exp(-d / max(0.22 * sigma, 1.0)) * 0.72 : 0.0;
      vec3 lit = mix(u_cColor, vec3(1.0), clamp(0.55 * core, 0.0, 0.55));
      over(acc, lit, clamp(halo + core * (1.0 - 0.5 * halo), 0.0, 1.0));
    }
  }
  vec4 fg = texture(u_fg, p / u_work);
  over(acc, fg.rgb, fg.a);
  outColor = acc;
}`;

type Uniforms = Record<string, WebGLUniformLocation | null>;

export class StickerRenderer {
  readonly mode: "webgl2" | "2d";
  private gl: WebGL2RenderingContext | null = null;
  private ctx: CanvasRenderingContext2D | null = null;
  private program: WebGLProgram | null = null;
  private buffer: WebGLBuffer | null = null;
  private textures: WebGLTexture[] = [];
  private uniforms: Uniforms = {};
  private fg: HTMLImageElement | null = null;
  private disposed = false;

  constructor(
    private readonly canvas: HTMLCanvasElement,
    forceFallback = false,
  ) {
    const gl = forceFallback
      ? null
      : canvas.getContext("webgl2", { alpha: true, premultipliedAlpha: true, antialias: false, preserveDrawingBuffer: true });
    if (gl && this.compile(gl)) {
      this.gl = gl;
      this.mode = "webgl2";
    } else {
      this.ctx = canvas.getContext("2d");
      this.mode = "2d";
    }
  }

  private compile(gl: WebGL2RenderingContext): boolean {
    const shader = (type: number, source: string) => {
      const s = gl.createShader(type)!;
      gl.shaderSource(s, source);
      gl.compileShader(s);
      return gl.getShaderParameter(s, gl.COMPILE_STATUS) ? s : null;
    };
    const vs = shader(gl.VERTEX_SHADER, VERTEX);
    const fs = shader(gl.FRAGMENT_SHADER, FRAGMENT);
    if (!vs || !fs) return false;
    const program = gl.createProgram()!;
    gl.attachShader(program, vs);
    gl.attachShader(program, fs);
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return false;
    this.program = program;
    this.buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, this.buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    const names = ["u_fg", "u_sdf", "u_rect", "u_work", "u_canvas", "u_maxDist", "u_aa", "u_style", "u_band", "u_dashBase"];
    names.push("u_glow", "u_shadow", "u_shadowShift", "u_offset", "u_solidBg", "u_cColor", "u_cOuter", "u_cDashBase");
    names.push("u_cShadow", "u_cOffset", "u_cBg");
    for (const name of names) this.uniforms[name] = gl.getUniformLocation(program, name);
    return true;
  }

  get ready(): boolean {
    return this.fg !== null && (this.mode === "2d" || this.textures.length === 2);
  }

  /** Keeps both previews; drawing is possible from then on. */
  upload(fg: HTMLImageElement, sdf: HTMLImageElement) {
    if (this.disposed) return;
    this.fg = fg;
    const gl = this.gl;
    if (!gl) return;
    for (const texture of this.textures) gl.deleteTexture(texture);
    this.textures = [fg, sdf].map((image, unit) => {
      const texture = gl.createTexture()!;
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
      gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
      gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, image);
      const filter = unit === 0 ? gl.LINEAR : gl.NEAREST; // the distance's bytes are never blended
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, filter);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, filter);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      return texture;
    });
  }

  render(config: OutlineConfig, p: Prepared, rect: Rect, pw: number, ph: number) {
    if (this.disposed || !this.ready) return;
    const w = Math.max(1, Math.round(pw));
    const h = Math.max(1, Math.round(ph));
    if (this.canvas.width !== w) this.canvas.width = w;
    if (this.canvas.height !== h) this.canvas.height = h;
    if (this.gl) this.renderGl(this.gl, config, p, rect, w, h);
    else this.render2d(config, p, rect, w, h);
  }

  private render2d(config: OutlineConfig, p: Prepared, rect: Rect, w: number, h: number) {
    const ctx = this.ctx;
    if (!ctx || !this.fg) return;
    ctx.clearRect(0, 0, w, h);
    if (config.backgroundMode === "solid") {
      const [r, g, b] = parseColor(config.backgroundColor, WHITE);
      ctx.fillStyle = `rgb(${Math.round(r * 255)}, ${Math.round(g * 255)}, ${Math.round(b * 255)})`;
      ctx.fillRect(0, 0, w, h);
    }
    const sx = p.previewWidth / p.workWidth;
    const sy = p.previewHeight / p.workHeight;
    ctx.drawImage(this.fg, rect.x * sx, rect.y * sy, rect.width * sx, rect.height * sy, 0, 0, w, h);
  }

  private renderGl(gl: WebGL2RenderingContext, config: OutlineConfig, p: Prepared, rect: Rect, w: number, h: number) {
    const u = this.uniforms;
    const c = Math.max(1, p.refDim);
    gl.viewport(0, 0, w, h);
    gl.clearColor(0, 0, 0, 0);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.useProgram(this.program);
    const loc = gl.getAttribLocation(this.program!, "a_pos");
    gl.bindBuffer(gl.ARRAY_BUFFER, this.buffer);
    gl.enableVertexAttribArray(loc);
    gl.vertexAttribPointer(loc, 2, gl.FLOAT, false, 0, 0);
    this.textures.forEach((texture, unit) => {
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, texture);
    });
    gl.uniform1i(u.u_fg, 0);
    gl.uniform1i(u.u_sdf, 1);
    gl.uniform4f(u.u_rect, rect.x, rect.y, rect.width, rect.height);
    gl.uniform2f(u.u_work, p.workWidth, p.workHeight);
    gl.uniform2f(u.u_canvas, w, h);
    gl.uniform1f(u.u_maxDist, p.maxDistancePx);
    gl.uniform1f(u.u_aa, Math.max(0.75, 0.9 * Math.max(rect.width / w, rect.height / h)));
    gl.uniform1i(u.u_style, ["solid", "double", "dashed", "glow"].indexOf(config.style));
    // Clamped as the export clamps them, so the preview never shows what the file will not.
    const band = [clamp(config.gapRatio, 0, 0.05) * c, clamp(config.widthRatio, 0, 0.2) * c, clamp(config.featherRatio, 0, 0.25)] as const;
    gl.uniform4f(u.u_band, ...band, clamp(config.outerWidthRatio, 0, 0.15) * c);
    gl.uniform1f(u.u_dashBase, clamp(config.dashBaseWidthRatio, 0, 0.12) * c);
    const sigma = Math.max(clamp(config.glowRadiusRatio, 0.005, 0.25) * c, 1);
    gl.uniform4f(u.u_glow, sigma, clamp(config.glowIntensity, 0, 1.5), config.glowCoreEdge ? 1 : 0, 0);
    const { caster } = styleReach(config, p.refDim);
    const opacity = clamp(config.shadow.opacity, 0, 1);
    gl.uniform4f(u.u_shadow, config.shadow.enabled ? 1 : 0, opacity, clamp(config.shadow.blurRatio, 0, 0.15) * c, caster);
    gl.uniform2f(u.u_shadowShift, ...shadowShift(config, p.refDim));
    const ox = clamp(config.offset.offsetXRatio, -0.15, 0.15) * c;
    const oy = clamp(config.offset.offsetYRatio, -0.15, 0.15) * c;
    gl.uniform3f(u.u_offset, config.offset.enabled ? 1 : 0, ox, oy);
    gl.uniform1f(u.u_solidBg, config.backgroundMode === "solid" ? 1 : 0);
    gl.uniform3f(u.u_cColor, ...parseColor(config.color, WHITE));
    gl.uniform3f(u.u_cOuter, ...parseColor(config.outerColor, NEAR_BLACK));
    gl.uniform3f(u.u_cDashBase, ...parseColor(config.dashBaseColor, WHITE));
    gl.uniform3f(u.u_cShadow, ...parseColor(config.shadow.color, BLACK));
    gl.uniform3f(u.u_cOffset, ...parseColor(config.offset.color, SILHOUETTE));
    gl.uniform3f(u.u_cBg, ...parseColor(config.backgroundColor, WHITE));
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  }

  dispose() {
    if (this.disposed) return;
    this.disposed = true;
    const gl = this.gl;
    if (gl) {
      for (const texture of this.textures) gl.deleteTexture(texture);
      if (this.buffer) gl.deleteBuffer(this.buffer);
      if (this.program) gl.deleteProgram(this.program);
    }
    this.textures = [];
    this.fg = null;
  }
}
