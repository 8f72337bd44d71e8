// The OpenGL objects that drawings of VRML97 scenes share across nodes: the display lists
// of the bitmap font that texts draw with, the one GLU quadric that spheres use, and the
// texture objects made for image and pixel textures.
//
// There is one manager for the process, reached through GetCurrent; the drawing code never
// makes one. Every call assumes a current GL context. The objects belong to the context
// they were made in; Shutdown deletes them in the context current then, which the process
// instance does at exit.
#pragma once

#include <vector>

struct GLUquadric;

class VlOGLControl {
  public:
    static constexpr char kClassName[] = "VlOGLControl";
    // Bytes 0 to 255 become display lists kFontListBase to kFontListBase + 255.
    static constexpr int kFontListBase = 1000;
    static constexpr int kFontGlyphs = 256;

    VlOGLControl() = default;
    // Shutdown.
    virtual ~VlOGLControl();
    VlOGLControl(const VlOGLControl&) = delete;
    VlOGLControl& operator=(const VlOGLControl&) = delete;

    virtual const char* GetClassName() const { return kClassName; }

    // The manager the drawing uses: the process's own unless another was set, null when
    // null was set. The setter returns the manager it replaces.
    static VlOGLControl* GetCurrent();
    static VlOGLControl* SetCurrent(VlOGLControl* control);
    static VlOGLControl* GetProcessInstance();

    // The context the objects made from now on belong to, an opaque token the host gives
    // (null unless set). Fonts are built once for each token.
    static const void* GetContextToken();
    static void SetContextToken(const void* token);

    // Whether the font lists are still to be built for the current context token.
    bool NeedsFonts() const;
    // Compiles the 256 font lists from the embedded bitmap font when needed. 0.
    int BuildFonts();
    int GetFontListBase() const { return kFontListBase; }

    bool NeedsQuadric() const { return quadric_ == nullptr; }
    // Makes the quadric when there is none: 0, or 1 when GLU gives none.
    int CreateQuadric();
    GLUquadric* GetQuadric() const { return quadric_; }

    // Uploads width x height pixels of components bytes each (4 RGBA, 3 RGB, 2 luminance
    // with alpha, others luminance) with mipmaps into the texture *name, a new one when
    // *name is 0, and records it. Wrapping repeats in s when repeatS is TRUE (kVlTrue)
    // and clamps otherwise, t likewise; texels are nearest. 0; 1 with *name untouched for
    // an empty image or no pixels.
    int CreateTexture(int width, int height, int components, const unsigned char* pixels,
                      int repeatS, int repeatT, unsigned* name);
    // Deletes the texture and every record of it. 0.
    int DeleteTexture(unsigned name);
    // The texture names recorded, in the order they were made (a name made twice twice).
    std::vector<unsigned> GetTextureNames() const;

    // Deletes the font lists, the quadric and every texture recorded, in the current
    // context, and starts again as new.
    void Shutdown();

  private:
    struct TextureRecord {
        unsigned name;
        const void* context;  // recorded, not consulted
    };

    bool fontsBuilt_ = false;
    const void* fontContext_ = nullptr;
    GLUquadric* quadric_ = nullptr;
    std::vector<TextureRecord> textures_;
};
