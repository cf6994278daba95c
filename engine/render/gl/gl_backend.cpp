// OpenGL 3.3 core backend.
//
// The main view is drawn into a scene buffer at the render size (multisampled when asked, then
// resolved), and put on the window through the post pass; the overlay is drawn over it at the
// window's size. GPU copies of meshes and textures are kept per asset and refreshed when the
// asset's version changes; those whose asset is gone are dropped now and then.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <unordered_map>

#include "engine/core/debug.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/gl/gl_shaders.h"
#include "engine/render/gl/gl_shadows.h"

namespace engine {

namespace {

using namespace gl;

// The shader name is returned even when compiling fails; the reason is appended to log, and Build
// reports it once linking fails. With a prefix, GL compiles the two strings as one text, so a
// #version directive then has to be in the prefix: GLSL lets nothing but comments and white space
// stand before it.
GLuint Compile(GLenum stage, const char* src, const char* prefix, std::string& log) {
  GLuint s = glCreateShader(stage);
  const char* parts[2] = {prefix, src};
  if (prefix)
    glShaderSource(s, 2, parts, nullptr);
  else
    glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[4096];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    log += buf;
  }
  return s;
}

// A material property found in a linked program. Build fills these in once and ApplyProperties
// walks them for each draw, so no uniform names are looked up in the driver while drawing.
struct Uniform {
  std::string name;  // without "[0]"
  GLint location;
  GLenum type;
  GLint size;
  int unit = -1;  // texture unit of samplers
};

// A linked program with its uniform locations. A location stays -1 when the shaders don't use that
// uniform, and GL ignores writes to -1, so DrawView can set the same uniforms on every surface
// program without asking which it has.
struct Program {
  GLuint id = 0;
  std::vector<Uniform> props;  // the "_Name" properties
  GLint model = -1, viewProj = -1, normalMatrix = -1, cameraPos = -1, lightDir = -1, lightColor = -1, ambient = -1,
        reflection = -1, viewportSize = -1, invViewProj = -1, spotCount = -1, mainTexSet = -1;
  ShadowMap::Uniforms shadow;

  // `fsPrefix`, when given, goes before the fragment source (shared functions).
  bool Build(const char* vs, const char* fs, std::string& error, const char* fsPrefix = nullptr) {
    std::string log;
    GLuint v = Compile(GL_VERTEX_SHADER, vs, nullptr, log), f = Compile(GL_FRAGMENT_SHADER, fs, fsPrefix, log);
    id = glCreateProgram();
    glAttachShader(id, v);
    glAttachShader(id, f);
    glLinkProgram(id);
    // The shaders are still attached here, so this only marks them; GL frees them together with
    // the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
      char buf[4096];
      glGetProgramInfoLog(id, sizeof buf, nullptr, buf);
      // The compile logs go first, as the link log often says little more than that a shader
      // wasn't compiled. The id is kept on failure and deleted by the backend's destructor.
      error = log + buf;
      return false;
    }
    model = glGetUniformLocation(id, "uModel");
    viewProj = glGetUniformLocation(id, "uViewProj");
    normalMatrix = glGetUniformLocation(id, "uNormalMatrix");
    cameraPos = glGetUniformLocation(id, "uCameraPos");
    lightDir = glGetUniformLocation(id, "uLightDir");
    lightColor = glGetUniformLocation(id, "uLightColor");
    ambient = glGetUniformLocation(id, "uAmbient");
    reflection = glGetUniformLocation(id, "uReflection");
    viewportSize = glGetUniformLocation(id, "uViewportSize");
    invViewProj = glGetUniformLocation(id, "uInvViewProj");
    mainTexSet = glGetUniformLocation(id, "uMainTexSet");
    shadow = ShadowMap::Uniforms::Locate(id);
    GLint count = 0;
    glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
    int units = 0;
    // glUniform1i writes to the program in use, so it has to be current while the samplers get
    // their units.
    glUseProgram(id);
    for (GLint i = 0; i < count; ++i) {
      char name[128];
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(id, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
      std::string n = name;
      // GL reports an array by its first element: a float array of 8 comes back as "_Name[0]" with
      // size 8, and materials store it as "_Name".
      if (n.size() > 3 && n.ends_with("[0]")) n.resize(n.size() - 3);
      // The underscore separates what materials and globals provide from the uniforms the backend
      // sets itself, which begin with "u".
      if (n.empty() || n[0] != '_') continue;
      Uniform u{n, glGetUniformLocation(id, n.c_str()), type, size};
      if (type == GL_SAMPLER_2D) {
        // Units are handed out in the order GL lists the samplers: the first gets 0, the next 1.
        // The assignment is stored in the program, so a draw only has to bind textures to those
        // units.
        u.unit = units++;
        glUniform1i(u.location, u.unit);
      }
      // The count is kept out of props because it may have to be worked out from the positions
      // array; ApplyProperties sets it after its loop.
      if (n == "_SpotLightCount") {
        spotCount = u.location;
        continue;
      }
      props.push_back(std::move(u));
    }
    glUseProgram(0);
    return true;
  }
};

// GPU copy of a mesh. The weak pointer lets Collect notice that the mesh is gone without keeping
// it alive, and version is the mesh version last uploaded.
struct MeshGL {
  std::weak_ptr<Mesh> mesh;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  std::uint64_t version = 0;
};

// GPU copy of a texture. Filter and wrap mirror what was last given to GL, so that TextureFor can
// skip unchanged parameters.
struct TextureGL {
  std::weak_ptr<Texture> texture;
  GLuint id = 0;
  std::uint64_t version = 0;
  FilterMode filter = FilterMode::Bilinear;
  TextureWrap wrap = TextureWrap::Clamp;
};

// A framebuffer with a colour texture (or multisampled colour buffer) and a depth buffer.
struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  Vector2Int size{0, 0};
  int samples = 1;
  std::uint64_t version = 0;
  // Set by TargetFor for render textures; the backend's own scene buffers leave it empty.
  std::weak_ptr<Texture> owner;

  // samples tells which kind of object color names, a renderbuffer above 1 and a texture
  // otherwise, so it must still hold the value the buffers were made with. Calling this on an
  // empty target does nothing harmful.
  void Release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (samples > 1) {
      if (color) glDeleteRenderbuffers(1, &color);
    } else if (color) {
      glDeleteTextures(1, &color);
    }
    if (depth) glDeleteRenderbuffers(1, &depth);
    fbo = color = depth = 0;
    size = {0, 0};
  }
  // Leaves the new framebuffer bound when it has to build one, and the binding alone when it
  // returns early. Callers therefore bind what they need afterwards or, like TextureFor, put the
  // old binding back.
  void Ensure(Vector2Int want, int wantSamples, bool withDepth) {
    if (fbo && size == want && samples == wantSamples) return;
    // Has to come before samples is overwritten: going from 4 samples to 1, the old colour buffer
    // would otherwise be deleted as a texture and the renderbuffer would leak.
    Release();
    size = want;
    samples = wantSamples;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (samples > 1) {
      glGenRenderbuffers(1, &color);
      glBindRenderbuffer(GL_RENDERBUFFER, color);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    } else {
      glGenTextures(1, &color);
      glBindTexture(GL_TEXTURE_2D, color);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      // The texture has a single level, so the minifying filter must be one without mipmaps.
      // Linear filtering also smooths the picture when the post pass scales it to the window.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    }
    if (withDepth) {
      glGenRenderbuffers(1, &depth);
      glBindRenderbuffer(GL_RENDERBUFFER, depth);
      if (samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
      else
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    // Checked when the buffers are built, so a bad size is logged once and not on each frame.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Debug::LogError("GL renderer: a " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                      " render target is incomplete");
  }
};

// surface_ is indexed by the value of BuiltinShader, so a new kind needs a higher count here and
// an entry at the same position in the fragment list in Init.
constexpr int kSurfaceKinds = 7;

// Within a frame the calls build on each other: BeginFrame readies the buffers, DrawShadows comes
// before the views that read the shadows, ComposeMainView puts the scene on the window, and
// DrawOverlay draws on top of that. ReadScreen belongs before Present, as it reads the back
// buffer.
class GLRenderBackend final : public RenderBackend {
 public:
  explicit GLRenderBackend(Window& window) : window_(window), windowAlive_(window.lifetime()) {}
  ~GLRenderBackend() override;

  bool Init(std::string& error);

  std::string_view name() const override { return "gl"; }
  Vector2Int screenSize() const override {
    return windowAlive_.expired() ? Vector2Int(0, 0) : window_.drawableSize();
  }
  void BeginFrame(const FrameSettings& settings) override;
  void DrawShadows(const ShadowSettings& shadows, const std::vector<DrawItem>& casters) override;
  void DrawView(const RenderView& view, const RenderEnvironment& env) override;
  void ComposeMainView(const PostProcessSettings& post) override;
  void DrawOverlay(const std::vector<OverlayBatch>& batches) override;
  bool ReadScreen(std::vector<std::uint8_t>& rgba, int& width, int& height) override;
  void Present() override;

 private:
  MeshGL& MeshFor(const std::shared_ptr<Mesh>& mesh);
  GLuint TextureFor(const std::shared_ptr<Texture>& texture);
  Target& TargetFor(const std::shared_ptr<RenderTexture>& rt);
  void ApplyProperties(const Program& p, const Material& m, BuiltinShader kind);
  void DrawSky(const RenderView& view);
  void Collect();

  Window& window_;
  // Once this has expired, window_ refers to a destroyed object and must not be touched;
  // screenSize and the destructor test it first.
  std::weak_ptr<const void> windowAlive_;  // the context's GL objects go with it
  Program surface_[kSurfaceKinds];
  Program sky_, post_, overlay_, shadowCaster_;
  ShadowMap shadowMap_;
  // The core profile refuses to draw without a vertex array bound, so the full-screen passes,
  // which read no attributes, bind the empty one.
  GLuint emptyVao_ = 0, overlayVao_ = 0, overlayVbo_ = 0, overlayIbo_ = 0;
  std::shared_ptr<Texture> white_, black_, dot_;
  // Keyed by mesh id, whereas the two maps below are keyed by address. An address can be reused by
  // a later texture, which is why TextureFor and TargetFor check whether the stored owner has
  // expired.
  std::unordered_map<std::uint64_t, MeshGL> meshes_;
  std::unordered_map<const Texture*, TextureGL> textures_;
  std::unordered_map<const Texture*, Target> targets_;
  Target sceneMsaa_, scene_;
  FrameSettings frame_;
  // Whether a camera has drawn into the main view this frame. It decides if DrawView must clear
  // first and if ComposeMainView has a picture to show.
  bool mainDrawn_ = false;
  std::uint64_t frameCount_ = 0;
};

GLRenderBackend::~GLRenderBackend() {
  if (windowAlive_.expired()) return;
  // Deletes act on the current context, which may be another window's by now. Names that are still
  // 0, as after an Init that stopped halfway, are ignored by GL.
  window_.MakeCurrent();
  for (auto& [id, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [p, t] : textures_) glDeleteTextures(1, &t.id);
  for (auto& [p, t] : targets_) t.Release();
  sceneMsaa_.Release();
  scene_.Release();
  shadowMap_.Release();
  for (Program& p : surface_) glDeleteProgram(p.id);
  glDeleteProgram(sky_.id);
  glDeleteProgram(post_.id);
  glDeleteProgram(overlay_.id);
  glDeleteProgram(shadowCaster_.id);
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteVertexArrays(1, &overlayVao_);
  glDeleteBuffers(1, &overlayVbo_);
  glDeleteBuffers(1, &overlayIbo_);
}

bool GLRenderBackend::Init(std::string& error) {
  window_.MakeCurrent();
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) {
    error = "no current OpenGL context";
    return false;
  }
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // 3.3 gives 33 and 4.1 gives 41, while 3.2 gives 32 and is refused. Contexts older than 3.0
  // don't know these two queries, so both values stay 0 and they are refused as well.
  if (major * 10 + minor < 33) {
    error = std::string("OpenGL 3.3 is needed, the context is ") + version;
    return false;
  }
  // In the order of the BuiltinShader values, since the position in this list becomes the index
  // into surface_.
  const char* fragments[kSurfaceKinds] = {kLitFragment, kUnlitFragment, kScreenTextureFragment,
                                          kDissolveFragment, kUnlitFragment, kParticleFragment,
                                          kLightConeFragment};
  for (int i = 0; i < kSurfaceKinds; ++i)
    if (!surface_[i].Build(kSurfaceVertex, fragments[i], error,
                           i == static_cast<int>(BuiltinShader::Lit) || i == static_cast<int>(BuiltinShader::Dissolve)
                               ? kLighting
                               : nullptr))
      return false;
  if (!sky_.Build(kFullscreenVertex, kSkyFragment, error) || !post_.Build(kFullscreenVertex, kPostFragment, error) ||
      !overlay_.Build(kOverlayVertex, kOverlayFragment, error))
    return false;
  if (!shadowCaster_.Build(kShadowCasterVertex, kShadowCasterFragment, error)) return false;
  shadowMap_.Init(shadowCaster_.id);
  glUseProgram(post_.id);
  // Texture unit 0 is where ComposeMainView binds the scene and DrawOverlay its textures.
  glUniform1i(glGetUniformLocation(post_.id, "uScene"), 0);
  glUseProgram(overlay_.id);
  glUniform1i(glGetUniformLocation(overlay_.id, "uTex"), 0);
  glUseProgram(0);

  glGenVertexArrays(1, &emptyVao_);
  glGenVertexArrays(1, &overlayVao_);
  glGenBuffers(1, &overlayVbo_);
  glGenBuffers(1, &overlayIbo_);
  // The vertex array remembers the attribute layout and the index buffer binding, so DrawOverlay
  // only has to bind it again. The index buffer must be bound while the vertex array is.
  glBindVertexArray(overlayVao_);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UIVertex), reinterpret_cast<void*>(offsetof(UIVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(UIVertex), reinterpret_cast<void*>(offsetof(UIVertex, color)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex), reinterpret_cast<void*>(offsetof(UIVertex, uv)));
  glBindVertexArray(0);

  white_ = std::make_shared<Texture>(1, 1, std::vector<std::uint8_t>{255, 255, 255, 255});
  black_ = std::make_shared<Texture>(1, 1, std::vector<std::uint8_t>{0, 0, 0, 255});
  // The default particle: a soft white dot.
  constexpr int kDot = 32;
  std::vector<std::uint8_t> dot(kDot * kDot * 4);
  for (int y = 0; y < kDot; ++y)
    for (int x = 0; x < kDot; ++x) {
      // Pixel centres are mapped to -1..1 around the middle. At pixel (16, 16) both offsets are
      // 0.03125, so a is about 0.956 and the alpha 232; in the corners the distance is about 1.37
      // and the clamp gives 0. Squaring makes the edge fade more softly.
      const float dx = (x + 0.5f) / kDot * 2 - 1, dy = (y + 0.5f) / kDot * 2 - 1;
      const float a = Mathf::Clamp01(1 - std::sqrt(dx * dx + dy * dy));
      std::uint8_t* p = &dot[(y * kDot + x) * 4];
      // The colour stays white even where alpha is 0, so filtering between pixels brings in no
      // dark rim.
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(a * a * 255);
    }
  dot_ = std::make_shared<Texture>(kDot, kDot, std::move(dot));
  return true;
}

// Makes the GPU copy on first use and uploads again when the mesh's version differs. The vertex
// array is left bound only when something was done, so callers bind it themselves. The reference
// survives later insertions into the map but not the erasing in Collect.
MeshGL& GLRenderBackend::MeshFor(const std::shared_ptr<Mesh>& mesh) {
  MeshGL& g = meshes_[mesh->id()];
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    // Twelve floats, 48 bytes a vertex: position at byte 0, normal at 12, uv at 24 and colour at
    // 32. The order must match the data filled in below.
    constexpr GLsizei stride = 12 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    g.mesh = mesh;
  }
  if (g.version != mesh->version()) {
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    const auto& uv = mesh->uv();
    const auto& c = mesh->colors();
    std::vector<float> data;
    data.reserve(v.size() * 12);
    // The positions decide the vertex count. Normals, uvs or colours that are missing or too short
    // are made up per vertex: an upward normal, uv 0 and white.
    for (std::size_t i = 0; i < v.size(); ++i) {
      const Vector3 nn = i < n.size() ? n[i] : Vector3(0, 1, 0);
      const Vector2 tt = i < uv.size() ? uv[i] : Vector2(0);
      const Color cc = i < c.size() ? c[i] : Color::white();
      data.insert(data.end(), {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z, tt.x, tt.y, cc.r, cc.g, cc.b, cc.a});
    }
    // Binding the vertex array brings back its index buffer, which the second glBufferData writes
    // to. The array buffer binding isn't part of it and has to be made separately.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_DYNAMIC_DRAW);
    const auto& t = mesh->triangles();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(t.size() * sizeof(std::uint32_t)), t.data(),
                 GL_DYNAMIC_DRAW);
    g.indexCount = static_cast<GLsizei>(t.size());
    g.version = mesh->version();
  }
  return g;
}

Target& GLRenderBackend::TargetFor(const std::shared_ptr<RenderTexture>& rt) {
  Target& t = targets_[rt.get()];
  if (t.owner.expired() && t.fbo) t.Release();  // a new texture at a recycled address
  t.owner = rt;
  // A framebuffer with a side of 0 can't be complete, so the size is at least 1x1.
  const Vector2Int want{std::max(1, rt->width()), std::max(1, rt->height())};
  // A changed version forces a rebuild even at the same size. Release zeroes fbo, and that makes
  // Ensure build anew.
  if (t.version != rt->version()) {
    t.Release();
    t.version = rt->version();
  }
  t.Ensure(want, 1, rt->depth() > 0);
  return t;
}

// Returns the GL name to sample from. It may bind textures on the active unit, and for a render
// texture that already exists it binds nothing, so callers choose the unit first and bind the
// result themselves.
GLuint GLRenderBackend::TextureFor(const std::shared_ptr<Texture>& texture) {
  if (auto rt = std::dynamic_pointer_cast<RenderTexture>(texture)) {
    GLint fbo = 0;
    // TargetFor may build a framebuffer and leave it bound. This can happen in the middle of a
    // view, so the binding is saved and restored, or the rest of the view would be drawn into the
    // wrong target.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    const GLuint id = TargetFor(rt).color;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(fbo));
    return id;
  }
  TextureGL& g = textures_[texture.get()];
  // The old texture has died and a new one lives at its address. Resetting the whole entry makes
  // the code below treat it as not yet uploaded.
  if (g.id && g.texture.expired()) {
    glDeleteTextures(1, &g.id);
    g = {};
  }
  if (!g.id) {
    glGenTextures(1, &g.id);
    g.texture = texture;
  }
  glBindTexture(GL_TEXTURE_2D, g.id);
  if (g.version != texture->version()) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With no pixels given, GL allocates the storage and leaves its contents undefined.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->pixels().empty() ? nullptr : texture->pixels().data());
    g.version = texture->version();
    // Storing the opposite filter makes the next test succeed. A fresh GL texture starts with a
    // filter that wants mipmaps, and without them it can't be sampled properly, so the parameters
    // must be set at least once.
    g.filter = texture->filterMode == FilterMode::Point ? FilterMode::Bilinear : FilterMode::Point;  // force apply
  }
  // Compared apart from the version, so changing only the filter or wrap mode doesn't upload the
  // pixels again.
  if (g.filter != texture->filterMode || g.wrap != texture->wrapMode) {
    const GLint f = texture->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint w = texture->wrapMode == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
    g.filter = texture->filterMode;
    g.wrap = texture->wrapMode;
  }
  return g.id;
}

// Needs the context current and erases entries that MeshFor and TargetFor hand out references to.
// BeginFrame therefore calls it before anything is drawn, on every 120th frame.
void GLRenderBackend::Collect() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.mesh.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.texture.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = targets_.begin(); it != targets_.end();) {
    if (it->second.owner.expired()) {
      it->second.Release();
      it = targets_.erase(it);
    } else {
      ++it;
    }
  }
}

void GLRenderBackend::BeginFrame(const FrameSettings& settings) {
  window_.MakeCurrent();
  frame_ = settings;
  if (++frameCount_ % 120 == 0) Collect();
  if (frame_.msaaSamples > 1) {
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for more samples than the driver has is a GL error. If the limit brings the count
    // down to 1, the frame takes the path without multisampling.
    frame_.msaaSamples = std::min(frame_.msaaSamples, static_cast<int>(maxSamples));
  }
  if (frame_.msaaSamples > 1) {
    sceneMsaa_.Ensure(frame_.renderSize, frame_.msaaSamples, true);
    scene_.Ensure(frame_.renderSize, 1, false);
  } else {
    sceneMsaa_.Release();
    scene_.Ensure(frame_.renderSize, 1, true);
  }
  mainDrawn_ = false;
  shadowMap_.BeginFrame();
}

void GLRenderBackend::DrawShadows(const ShadowSettings& shadows, const std::vector<DrawItem>& casters) {
  // The shadow pass shares the mesh cache with the views: the callback uploads the mesh if needed,
  // binds its vertex array and returns how many indices to draw.
  shadowMap_.Draw(shadows, casters, [this](const std::shared_ptr<Mesh>& mesh) {
    MeshGL& g = MeshFor(mesh);
    glBindVertexArray(g.vao);
    return static_cast<int>(g.indexCount);
  });
}

// Looks a property up in the material, then the globals; null when neither has it.
const ShaderValue* Lookup(const Material& m, const std::string& name) {
  if (const ShaderValue* v = m.properties().Find(name)) return v;
  return Shader::globals().Find(name);
}

// A value of another type counts as unset. Since Lookup stops at the material, a mistyped value
// there gives the fallback even if a global of the same name would fit.
Vector4 AsVec4(const ShaderValue* v, Vector4 fallback) {
  if (v) {
    if (auto* c = std::get_if<Color>(v)) return {c->r, c->g, c->b, c->a};
    if (auto* x = std::get_if<Vector4>(v)) return *x;
  }
  return fallback;
}

float AsFloat(const ShaderValue* v, float fallback) {
  if (v) {
    if (auto* f = std::get_if<float>(v)) return *f;
    if (auto* i = std::get_if<int>(v)) return static_cast<float>(*i);
  }
  return fallback;
}

// Values a property has when nobody sets it.
Vector4 DefaultVec4(const std::string& name) {
  if (name == "_Color" || name == "_DiffColor" || name == "_TopColor") return {1, 1, 1, 1};
  if (name == "_MainTex_ST") return {1, 1, 0, 0};
  if (name == "_RatioRange") return {0, 1, 0, 0};
  if (name == "_EdgeColor") return {1, 0.5f, 0.1f, 1};
  if (name == "_HorizonColor") return {0.8f, 0.85f, 0.9f, 1};
  if (name == "_GroundColor") return {0.35f, 0.33f, 0.3f, 1};
  return {0, 0, 0, 0};
}

float DefaultFloat(const std::string& name) {
  if (name == "_Glossiness") return 0.2f;
  if (name == "_EdgeWidth") return 0.05f;
  if (name == "_Exponent") return 1.5f;
  return 0;
}

// Writes every property on every call, set or not. Uniforms keep their values in the program, so a
// skipped one would carry over from the last material drawn with it.
void GLRenderBackend::ApplyProperties(const Program& p, const Material& m, BuiltinShader kind) {
  std::vector<float> scratch;
  for (const Uniform& u : p.props) {
    const ShaderValue* v = Lookup(m, u.name);
    switch (u.type) {
      case GL_FLOAT:
        if (u.size > 1) {
          // Zeroed first, so a short array clears the rest: 3 values for a uniform of 8 give those
          // three and five zeros, and a longer array is cut at 8.
          scratch.assign(u.size, 0.0f);
          if (v)
            if (auto* arr = std::get_if<std::vector<float>>(v))
              std::copy_n(arr->begin(), std::min<std::size_t>(arr->size(), u.size), scratch.begin());
          glUniform1fv(u.location, u.size, scratch.data());
        } else {
          glUniform1f(u.location, AsFloat(v, DefaultFloat(u.name)));
        }
        break;
      case GL_INT:
        glUniform1i(u.location, static_cast<int>(AsFloat(v, 0)));
        break;
      case GL_FLOAT_VEC4:
        if (u.size > 1) {
          scratch.assign(static_cast<std::size_t>(u.size) * 4, 0.0f);
          if (v) {
            if (auto* a = std::get_if<std::vector<Vector4>>(v))
              for (std::size_t i = 0; i < a->size() && i < static_cast<std::size_t>(u.size); ++i)
                std::copy_n(&(*a)[i].x, 4, &scratch[i * 4]);
            if (auto* a = std::get_if<std::vector<Color>>(v))
              for (std::size_t i = 0; i < a->size() && i < static_cast<std::size_t>(u.size); ++i)
                std::copy_n(&(*a)[i].r, 4, &scratch[i * 4]);
          }
          glUniform4fv(u.location, u.size, scratch.data());
        } else {
          const Vector4 x = AsVec4(v, DefaultVec4(u.name));
          glUniform4f(u.location, x.x, x.y, x.z, x.w);
        }
        break;
      case GL_SAMPLER_2D: {
        std::shared_ptr<Texture> t;
        if (v)
          if (auto* tex = std::get_if<std::shared_ptr<Texture>>(v)) t = *tex;
        // Has to be told before the fallback is put in, after which t is set in either case. A
        // null texture in the material counts as not set.
        if (u.name == "_MainTex" && p.mainTexSet >= 0) glUniform1i(p.mainTexSet, t ? 1 : 0);
        if (!t) t = u.name == "_SceneTexture" ? black_ : (kind == BuiltinShader::Particle ? dot_ : white_);
        // The unit is selected first because TextureFor may itself bind to the active unit, and
        // would disturb another sampler's texture.
        glActiveTexture(GL_TEXTURE0 + u.unit);
        glBindTexture(GL_TEXTURE_2D, TextureFor(t));
        break;
      }
      default:
        break;
    }
  }
  glActiveTexture(GL_TEXTURE0);
  // An explicit count wins; otherwise the length of the positions array is used, so 3 positions
  // without a count light 3 spots. The clamp keeps the shader's loop within kMaxSpotLights.
  if (p.spotCount >= 0) {
    int count = 0;
    if (const ShaderValue* c = Lookup(m, "_SpotLightCount")) {
      count = static_cast<int>(AsFloat(c, 0));
    } else if (const ShaderValue* pos = Lookup(m, "_SpotLightPositions")) {
      if (auto* a = std::get_if<std::vector<Vector4>>(pos)) count = static_cast<int>(a->size());
    }
    glUniform1i(p.spotCount, std::clamp(count, 0, kMaxSpotLights));
  }
}

void GLRenderBackend::DrawSky(const RenderView& view) {
  // Drawn after the opaque items, at the far plane, where the depth buffer is still clear: the
  // pixels they cover never run the sky's shader.
  glUseProgram(sky_.id);
  // The sky reads directions only: the view without its translation.
  Matrix4x4 rotationOnly = view.view;
  // Matrices are stored by columns, and column 3 holds the translation. With it gone, the inverse
  // turns screen positions into directions that don't depend on where the camera stands.
  rotationOnly[3] = Vector4(0, 0, 0, 1);
  const Matrix4x4 inv = glm::inverse(view.projection * rotationOnly);
  glUniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, &inv[0][0]);
  ApplyProperties(sky_, *view.sky, BuiltinShader::Skybox);
  glEnable(GL_DEPTH_TEST);
  // The sky lies exactly at the cleared depth, so an equal depth has to pass; a strict less-than
  // would reject every sky pixel.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GLRenderBackend::DrawView(const RenderView& view, const RenderEnvironment& env) {
  Vector2Int size;
  if (view.target) {
    Target& t = TargetFor(view.target);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    size = t.size;
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.msaaSamples > 1 ? sceneMsaa_.fbo : scene_.fbo);
    size = frame_.renderSize;
    // The first camera of the frame on the main view starts it afresh whatever its clear flags
    // (a camera that clears colour and depth itself does so below).
    const bool clearsAll = view.clear == CameraClearFlags::Skybox || view.clear == CameraClearFlags::SolidColor;
    if (!mainDrawn_ && !clearsAll) {
      // glClear obeys the depth mask, so depth writes must be on for the depth buffer to be
      // cleared.
      glDepthMask(GL_TRUE);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    mainDrawn_ = true;
  }
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  switch (view.clear) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor: {
      // The sky will cover the background, so black is enough. A camera set to clear with a sky
      // but lacking one falls back to its clear colour.
      const Color c = view.clear == CameraClearFlags::Skybox && view.sky ? Color::black() : view.clearColor;
      glClearColor(c.r, c.g, c.b, c.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClearFlags::Depth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing:
      break;
  }

  const Matrix4x4 viewProj = view.projection * view.view;
  // Front faces are wound clockwise, the reverse of GL's default; back-face culling below depends
  // on it.
  glFrontFace(GL_CW);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_DEPTH_TEST);
  const Program* current = nullptr;
  bool skyPending = view.clear == CameraClearFlags::Skybox && view.sky;
  for (const DrawItem& item : view.items) {
    // Relies on the items coming in queue order. Blended items write no depth, so a sky drawn
    // after them would paint over them; it goes in just before the first one.
    if (skyPending && item.queue > kRenderQueueTransparentFrom) {
      DrawSky(view);
      skyPending = false;
      // DrawSky switched the program, so the next item must select its own again. Blending,
      // culling and depth writes are set for each item anyway.
      current = nullptr;
    }
    const Material& m = *item.material;
    const BuiltinShader kind = m.shader()->kind();
    const Program& p = surface_[static_cast<int>(kind)];
    // The values shared by the whole view are sent only when the program changes, so runs of items
    // with the same shader pay for them once.
    if (&p != current) {
      current = &p;
      glUseProgram(p.id);
      glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &viewProj[0][0]);
      glUniform3f(p.cameraPos, view.position.x, view.position.y, view.position.z);
      // Without a light the colour is black and adds nothing; the downward direction just keeps
      // the vector at unit length.
      const Vector3 l = env.hasLight ? env.lightDirection : Vector3(0, -1, 0);
      const Color lc = env.hasLight ? env.lightColor : Color::black();
      glUniform3f(p.lightDir, l.x, l.y, l.z);
      glUniform3f(p.lightColor, lc.r, lc.g, lc.b);
      glUniform3f(p.ambient, env.ambientColor.r * env.ambientIntensity, env.ambientColor.g * env.ambientIntensity,
                  env.ambientColor.b * env.ambientIntensity);
      glUniform1f(p.reflection, env.reflectionIntensity);
      glUniform2f(p.viewportSize, static_cast<float>(size.x), static_cast<float>(size.y));
      shadowMap_.Apply(p.shadow);
    }
    // An item whose queue equals the constant still counts as opaque, the same test as for the sky
    // above.
    const bool blended = item.queue > kRenderQueueTransparentFrom;
    if (blended) {
      glEnable(GL_BLEND);
      const bool additive =
          kind == BuiltinShader::LightCone || (kind == BuiltinShader::Particle && m.GetFloat("_Additive") > 0.5f);
      // With colour 1 at alpha 0.5 over 0.4, additive blending gives 0.5 + 0.4 = 0.9 and ordinary
      // blending 0.5 + 0.2 = 0.7.
      glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      // Blended items are still hidden by opaque ones in front, but don't hide each other.
      glDepthMask(GL_FALSE);
    } else {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
    if (item.twoSided) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
    }
    glUniformMatrix4fv(p.model, 1, GL_FALSE, &item.model[0][0]);
    // The inverse transpose keeps normals perpendicular to surfaces under uneven scaling: a scale
    // of (2, 1, 1) gives normals the factors (0.5, 1, 1).
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(item.model)));
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, &nm[0][0]);
    ApplyProperties(p, m, kind);
    MeshGL& g = MeshFor(item.mesh);
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
  }
  // No blended item came, so the sky is still to be drawn.
  if (skyPending) DrawSky(view);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void GLRenderBackend::ComposeMainView(const PostProcessSettings& post) {
  const Vector2Int out = window_.drawableSize();
  // No camera drew the main view, so the scene buffer holds nothing from this frame and the window
  // just gets the default colour.
  if (!mainDrawn_) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, out.x, out.y);
    glClearColor(frame_.defaultClear.r, frame_.defaultClear.g, frame_.defaultClear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }
  // The post pass samples an ordinary 2D texture, which a multisampled buffer isn't. A resolving
  // blit needs equal rectangles, so scaling is left to the pass that follows.
  if (frame_.msaaSamples > 1) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneMsaa_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene_.fbo);
    glBlitFramebuffer(0, 0, frame_.renderSize.x, frame_.renderSize.y, 0, 0, frame_.renderSize.x, frame_.renderSize.y,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  if (!post.enabled && frame_.renderSize == out) {
    // Nothing to grade and nothing to scale: a copy, made opaque as the grading pass writes it.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Blits are cut by the scissor box as clears are.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, out.x, out.y, 0, 0, out.x, out.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The mask must be opened again, or later clears and draws would change nothing but alpha.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, out.x, out.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glUseProgram(post_.id);
  // With grading off this pass still runs when the sizes differ, say a 1280x720 scene in a
  // 1920x1080 window; fixed values then stand in for the settings.
  const bool on = post.enabled;
  glUniform1f(glGetUniformLocation(post_.id, "uExposure"), on ? post.exposure : 0.0f);
  glUniform1f(glGetUniformLocation(post_.id, "uContrast"), on ? post.contrast : 1.0f);
  glUniform1f(glGetUniformLocation(post_.id, "uSaturation"), on ? post.saturation : 1.0f);
  const Color f = on ? post.colorFilter : Color::white();
  glUniform3f(glGetUniformLocation(post_.id, "uFilter"), f.r, f.g, f.b);
  glUniform1f(glGetUniformLocation(post_.id, "uVignette"), on ? post.vignetteIntensity : 0.0f);
  glUniform3f(glGetUniformLocation(post_.id, "uVignetteColor"), post.vignetteColor.r, post.vignetteColor.g,
              post.vignetteColor.b);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene_.color);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

void GLRenderBackend::DrawOverlay(const std::vector<OverlayBatch>& batches) {
  if (batches.empty()) return;
  const Vector2Int out = window_.drawableSize();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, out.x, out.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha gets its own factors so that an opaque window stays opaque: half-transparent over 1
  // gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(overlay_.id);
  glUniform2f(glGetUniformLocation(overlay_.id, "uScreen"), static_cast<float>(out.x), static_cast<float>(out.y));
  glBindVertexArray(overlayVao_);
  // The vertex array doesn't restore this binding, and the uploads below go to whatever buffer is
  // bound here.
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
  glActiveTexture(GL_TEXTURE0);
  for (const OverlayBatch& b : batches) {
    if (b.vertices.empty() || b.indices.empty()) continue;
    // A width of 0 or less means no clipping. The rectangle goes to GL as it is, so it is in
    // window pixels with y counted from the bottom.
    if (b.clipRect.z > 0) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(static_cast<GLint>(b.clipRect.x), static_cast<GLint>(b.clipRect.y), static_cast<GLsizei>(b.clipRect.z),
                static_cast<GLsizei>(b.clipRect.w));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture ? b.texture : white_));
    // Each upload replaces the whole buffer, so a batch's indices count from its own first vertex.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertices.size() * sizeof(UIVertex)), b.vertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.indices.size() * sizeof(std::uint32_t)),
                 b.indices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indices.size()), GL_UNSIGNED_INT, nullptr);
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Fills rgba with rows from the bottom up, as GL returns them. When the window has no area it
// returns false and leaves the outputs untouched.
bool GLRenderBackend::ReadScreen(std::vector<std::uint8_t>& rgba, int& width, int& height) {
  const Vector2Int out = window_.drawableSize();
  if (out.x <= 0 || out.y <= 0) return false;
  width = out.x;
  height = out.y;
  rgba.resize(static_cast<std::size_t>(width) * height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the screen is opaque
  return glGetError() == GL_NO_ERROR;
}

void GLRenderBackend::Present() { window_.SwapBuffers(); }

}  // namespace

std::unique_ptr<RenderBackend> CreateGLRenderBackend(Window& window, std::string* error) {
  std::string why;
  if (!window.isOpen()) {
    why = "the window is not open: " + window.error();
  } else {
    // If Init fails, the backend is destroyed at the end of this block and frees what it had
    // already built.
    auto backend = std::make_unique<GLRenderBackend>(window);
    if (backend->Init(why)) return backend;
  }
  if (error) *error = why;
  Debug::LogError("GL renderer: " + why);
  return nullptr;
}

}  // namespace engine
