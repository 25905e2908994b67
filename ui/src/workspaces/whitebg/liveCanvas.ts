// The studio stage's live composition on the GPU: the prepared cut-out placed on the canvas over
// the background colour, with the flat-lay shadow built as the export builds it (the silhouette
// on a work grid of at most 512, shifted away from the light and blurred three times, the layers
// multiplied as transmittances). The blur is a stepped one of at most 30 taps each way, so the
// live shadow is close to the exported one, not equal to it.
import type { Placement, ShadowMode } from "./state";

export interface LiveScene {
  canvasWidth: number; // the output canvas, in output pixels
  canvasHeight: number;
  placement: Placement;
  backgroundColor: string;
  shadowMode: ShadowMode;
  lightAzimuth: number;
  lightElevation: number;
  shadowIntensity: number;
  shadowSoftness: number;
}

const LAYERS = [
  { offset: 0.005, blur: 0.006, opacity: 0.28 },
  { offset: 0.014, blur: 0.022, opacity: 0.22 },
  { offset: 0.028, blur: 0.052, opacity: 0.14 },
] as const;

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

// Six hex digits, else white.
export function backgroundRgb(text: string): [number, number, number] {
  const m = /^#?([0-9a-f]{6})$/i.exec(text.trim());
  if (!m) return [1, 1, 1];
  const n = parseInt(m[1], 16);
  return [((n >> 16) & 255) / 255, ((n >> 8) & 255) / 255, (n & 255) / 255];
}

export function workSize(canvasWidth: number, canvasHeight: number): { width: number; height: number } {
  const k = Math.min(1, 512 / Math.max(1, canvasWidth, canvasHeight));
  return { width: Math.max(32, Math.round(canvasWidth * k)), height: Math.max(32, Math.round(canvasHeight * k)) };
}

export const shadowShown = (scene: Pick<LiveScene, "shadowMode" | "shadowIntensity">): boolean =>
  scene.shadowMode === "flatLay" && clamp(scene.shadowIntensity, 0, 1) > 0.001;

// The CSS drop shadow of the stage without a GPU.
export const fallbackShadow = (scene: Pick<LiveScene, "shadowMode" | "shadowIntensity">): string | undefined =>
  scene.shadowMode === "none"
    ? undefined
    : `drop-shadow(0px 14px 18px rgba(0,0,0,${(clamp(scene.shadowIntensity, 0, 1) * 0.42).toFixed(2)}))`;

const VERTEX = `#version 300 es
in vec2 a_pos;
out vec2 v_uv;
void main() { v_uv = a_pos * 0.5 + 0.5; gl_Position = vec4(a_pos, 0.0, 1.0); }`;

// Canvas points are fractions with y downwards; a work target stores canvas point p at (p.x, 1 − p.y).
const SILHOUETTE = `#version 300 es
precision highp float;
in vec2 v_uv;
uniform sampler2D u_image;
uniform vec4 u_rect;
out vec4 o;
void main() {
  vec2 p = vec2(v_uv.x, 1.0 - v_uv.y);
  vec2 q = (p - u_rect.xy) / u_rect.zw;
  float a = (q.x < 0.0 || q.y < 0.0 || q.x > 1.0 || q.y > 1.0) ? 0.0 : texture(u_image, q).a;
  o = vec4(a, 0.0, 0.0, 1.0);
}`;

// One direction of the stepped Gaussian, reading the source shifted by u_shift (texture units).
const BLUR = `#version 300 es
precision highp float;
in vec2 v_uv;
uniform sampler2D u_src;
uniform vec2 u_step;
uniform vec2 u_shift;
uniform float u_sigma;
uniform int u_taps;
out vec4 o;
float at(vec2 t) { return (t.x < 0.0 || t.y < 0.0 || t.x > 1.0 || t.y > 1.0) ? 0.0 : texture(u_src, t).r; }
void main() {
  vec2 c = v_uv - u_shift;
  float sum = at(c), weights = 1.0;
  for (int i = 1; i <= 30; i++) {
    if (i > u_taps) break;
    float d = float(i);
    float w = exp(-(d * length(u_step) * d * length(u_step)) / (2.0 * u_sigma * u_sigma));
    sum += w * (at(c + u_step * d) + at(c - u_step * d));
    weights += 2.0 * w;
  }
  o = vec4(sum / weights, 0.0, 0.0, 1.0);
}`;

const COMPOSITE = `#version 300 es
precision highp float;
in vec2 v_uv;
uniform sampler2D u_image, u_l1, u_l2, u_l3;
uniform vec4 u_rect;
uniform vec3 u_bg;
uniform float u_intensity;
uniform int u_shadow;
out vec4 o;
void main() {
  vec2 p = vec2(v_uv.x, 1.0 - v_uv.y);
  float s = 0.0;
  if (u_shadow == 1) {
    float t = (1.0 - clamp(texture(u_l1, v_uv).r * 0.28 * u_intensity, 0.0, 0.85))
            * (1.0 - clamp(texture(u_l2, v_uv).r * 0.22 * u_intensity, 0.0, 0.85))
            * (1.0 - clamp(texture(u_l3, v_uv).r * 0.14 * u_intensity, 0.0, 0.85));
    s = 1.0 - t;
  }
  vec3 bg = u_bg * (1.0 - s);
  if (s > 0.0005) {
    vec2 f = gl_FragCoord.xy;
    bg = clamp(bg + (fract(52.9829189 * fract(0.06711056 * f.x + 0.00583715 * f.y)) - 0.5) / 255.0, 0.0, 1.0);
  }
  vec2 q = (p - u_rect.xy) / u_rect.zw;
  vec4 c = (q.x < 0.0 || q.y < 0.0 || q.x > 1.0 || q.y > 1.0) ? vec4(0.0) : texture(u_image, q);
  o = vec4(mix(bg, c.rgb, c.a), 1.0);
}`;

type Program = { program: WebGLProgram; uniform: (name: string) => WebGLUniformLocation | null };

function compile(gl: WebGL2RenderingContext, fragment: string): Program {
  const program = gl.createProgram()!;
  for (const [type, text] of [
    [gl.VERTEX_SHADER, VERTEX],
    [gl.FRAGMENT_SHADER, fragment],
  ] as const) {
    const shader = gl.createShader(type)!;
    gl.shaderSource(shader, text);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader) ?? "shader failed");
    gl.attachShader(program, shader);
  }
  gl.bindAttribLocation(program, 0, "a_pos");
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program) ?? "link failed");
  const cache = new Map<string, WebGLUniformLocation | null>();
  return {
    program,
    uniform: (name) => {
      if (!cache.has(name)) cache.set(name, gl.getUniformLocation(program, name));
      return cache.get(name)!;
    },
  };
}

interface Target {
  texture: WebGLTexture;
  framebuffer: WebGLFramebuffer;
}

/** A WebGL2 renderer bound to one canvas; `create` answers null when the GPU path cannot stand. */
export class LiveRenderer {
  private image: WebGLTexture | null = null;
  private targets: Target[] = [];
  private work = { width: 0, height: 0 };

  private constructor(
    private gl: WebGL2RenderingContext,
    private silhouette: Program,
    private blur: Program,
    private composite: Program,
    private halfFloat: boolean,
  ) {}

  static create(canvas: HTMLCanvasElement): LiveRenderer | null {
    const gl = canvas.getContext("webgl2", { alpha: false, antialias: false, premultipliedAlpha: false, preserveDrawingBuffer: true });
    if (!gl) return null;
    try {
      const programs = [SILHOUETTE, BLUR, COMPOSITE].map((text) => compile(gl, text));
      const buffer = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
      const halfFloat = gl.getExtension("EXT_color_buffer_float") !== null || gl.getExtension("EXT_color_buffer_half_float") !== null;
      return new LiveRenderer(gl, programs[0], programs[1], programs[2], halfFloat);
    } catch {
      return null;
    }
  }

  setImage(image: HTMLImageElement) {
    const { gl } = this;
    if (!this.image) this.image = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, this.image);
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, image);
    this.parameters();
  }

  private parameters() {
    const { gl } = this;
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  }

  // Five work targets (silhouette, temporary, three layers), remade only when the size changes.
  private ensureTargets(width: number, height: number) {
    if (this.work.width === width && this.work.height === height && this.targets.length === 5) return;
    const { gl } = this;
    for (const t of this.targets) {
      gl.deleteTexture(t.texture);
      gl.deleteFramebuffer(t.framebuffer);
    }
    const make = (half: boolean): Target | null => {
      const texture = gl.createTexture()!;
      gl.bindTexture(gl.TEXTURE_2D, texture);
      if (half) gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA16F, width, height, 0, gl.RGBA, gl.HALF_FLOAT, null);
      else gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
      this.parameters();
      const framebuffer = gl.createFramebuffer()!;
      gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
      const complete = gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE;
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      if (!complete) {
        gl.deleteTexture(texture);
        gl.deleteFramebuffer(framebuffer);
        return null;
      }
      return { texture, framebuffer };
    };
    this.targets = [];
    for (let i = 0; i < 5; i++) {
      let target = this.halfFloat ? make(true) : null;
      if (!target) {
        this.halfFloat = false;
        target = make(false)!;
      }
      this.targets.push(target);
    }
    this.work = { width, height };
  }

  private pass(program: Program, target: Target | null, width: number, height: number, textures: WebGLTexture[], names: string[]) {
    const { gl } = this;
    gl.useProgram(program.program);
    gl.bindFramebuffer(gl.FRAMEBUFFER, target ? target.framebuffer : null);
    gl.viewport(0, 0, width, height);
    textures.forEach((texture, unit) => {
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.uniform1i(program.uniform(names[unit]), unit);
    });
  }

  draw(scene: LiveScene) {
    const { gl } = this;
    if (!this.image) return;
    const { placement: r } = scene;
    const shadow = shadowShown(scene);
    if (shadow) this.drawShadow(scene);
    const [l1, l2, l3] = shadow ? this.targets.slice(2) : [];
    const empty = this.image;
    const c = this.composite;
    this.pass(
      c,
      null,
      gl.drawingBufferWidth,
      gl.drawingBufferHeight,
      [this.image, l1?.texture ?? empty, l2?.texture ?? empty, l3?.texture ?? empty],
      ["u_image", "u_l1", "u_l2", "u_l3"],
    );
    gl.uniform4f(c.uniform("u_rect"), r.x, r.y, r.w, r.h);
    gl.uniform3f(c.uniform("u_bg"), ...backgroundRgb(scene.backgroundColor));
    gl.uniform1f(c.uniform("u_intensity"), clamp(scene.shadowIntensity, 0, 1));
    gl.uniform1i(c.uniform("u_shadow"), shadow ? 1 : 0);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
  }

  private drawShadow(scene: LiveScene) {
    const { gl } = this;
    const { width, height } = workSize(scene.canvasWidth, scene.canvasHeight);
    this.ensureTargets(width, height);
    const [source, temp, ...layers] = this.targets;
    const r = scene.placement;
    this.pass(this.silhouette, source, width, height, [this.image!], ["u_image"]);
    gl.uniform4f(this.silhouette.uniform("u_rect"), r.x, r.y, r.w, r.h);
    gl.drawArrays(gl.TRIANGLES, 0, 3);

    const M = Math.max(width, height);
    const a = (scene.lightAzimuth * Math.PI) / 180;
    const e = (clamp(scene.lightElevation, 15, 85) * Math.PI) / 180;
    const k = Math.min(2.6, 1 / Math.tan(e));
    const A = 0.45 + 0.85 * k;
    const B = 0.55 + 1.05 * clamp(scene.shadowSoftness, 0, 1);
    const b = this.blur;
    LAYERS.forEach((layer, i) => {
      const d = layer.offset * A * M;
      const sigma = Math.max(1, layer.blur * B * M);
      const radius = Math.min(Math.ceil(3 * sigma), 96);
      const step = Math.max(1, Math.ceil(radius / 30));
      const taps = sigma < 0.3 ? 0 : Math.min(30, Math.floor(radius / step));
      // Across, reading the silhouette shifted away from the light (y up in the target).
      this.pass(b, temp, width, height, [source.texture], ["u_src"]);
      gl.uniform2f(b.uniform("u_step"), step / width, 0);
      gl.uniform2f(b.uniform("u_shift"), (-Math.sin(a) * d) / width, (Math.cos(a) * d) / height);
      gl.uniform1f(b.uniform("u_sigma"), sigma / width);
      gl.uniform1i(b.uniform("u_taps"), taps);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
      this.pass(b, layers[i], width, height, [temp.texture], ["u_src"]);
      gl.uniform2f(b.uniform("u_step"), 0, step / height);
      gl.uniform2f(b.uniform("u_shift"), 0, 0);
      gl.uniform1f(b.uniform("u_sigma"), sigma / height);
      gl.uniform1i(b.uniform("u_taps"), taps);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
    });
  }

  dispose() {
    const ext = this.gl.getExtension("WEBGL_lose_context");
    ext?.loseContext();
  }
}
