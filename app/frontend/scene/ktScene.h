#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "BmpImage.h"
#include "znArray.h"
#include "znMatrix.h"
#include "znVector.h"

class GlSurface;
class ktSceneChanges;
class znElem;
class znFace;
class znPolygon;
class znShell;
class znVertex;
class ktSceneDrawable;
class znMaterial;
class znModel;

// ---- records of drawing ------------------------------------------------------------------

// A material as the attributes carry it (18 doubles).
struct ktSceneMaterial {
    double ambient[3] = {0.2, 0.2, 0.2};
    double diffuse[3] = {0.8, 0.8, 0.8};
    double specular[3] = {0.0, 0.0, 0.0};
    double emission[3] = {0.0, 0.0, 0.0};
    double shininess = 0.0;
    double transparency[3] = {0.0, 0.0, 0.0};
    double further[2] = {1.0, 1.0};
};

struct ktSceneLight {
    int enabled = 0;
    int kind = 1;  // 1 directional, anything else positional
    double ambient[3] = {0.0, 0.0, 0.0};
    double diffuse[3] = {1.0, 1.0, 1.0};
    double specular[3] = {1.0, 1.0, 1.0};
    double position[3] = {0.0, 0.0, 1.0};
    double attenuation[3] = {1.0, 0.0, 0.0};
    double spotDirection[3] = {0.0, 0.0, -1.0};
    double spotCutoff = 180.0;
    double spotExponent = 0.0;
};

struct ktSceneTexture {
    int id = -1;  // -1: retired
    std::string file;
    unsigned int name = 0;  // GL texture name, 0 until uploaded
    float scale = 1.0f;
    ktImage image;  // emptied once uploaded
    bool held = false;
};

// Where one path of groups puts a shell: matrix maps the shell's own coordinates to the
// model's (p * matrix, points as row vectors, as the kernel has them), inverse maps back.
struct ktPlacement {
    znMatrix matrix;
    znMatrix inverse;
};

// Every placement of the shell, the first placement of its group chain first, then each
// further path of groups up to a root; a shell without a group has one, the identity.
std::vector<ktPlacement> ktPlacements(const znShell* shell);
// The scene's material record of a material table entry: the ambient colour is the
// diffuse colour scaled by the ambient intensity, the shininess scaled to GL's 0 to 128.
ktSceneMaterial ktTableMaterial(const znMaterial& entry);

// Reduces each side to the largest power of two not above it, keeping the top rows' first
// pixels: GL 1.1 takes no other texture sizes.
void ktCropToPowerOfTwo(ktImage& image);
// The bound texture repeats, texel by nearest texel.
void ktRepeatNearestTexels();
// Modulated texturing with s and t along the model's x and y, scaled: eye-linear planes
// given under the camera alone, or object-linear ones. The coordinates GL is given are
// relative to anchor (a shell's anchor, or the scene's origin under its view): the planes
// add it back, as far as the texture's repeat, so the picture stays where the model puts it.
void ktGenerateTextureCoordinates(bool eyeLinear, float scale, const znVector& anchor = znVector());
// Binds a texture table picture; with ownCoordinates the mesh's coordinates are used as
// they are, else they are generated as for a shell's texture, relative to anchor.
void ktBindTableTexture(ktSceneTexture& entry, bool ownCoordinates, const znVector& anchor = znVector());

// The OpenGL scene manager of the single view: camera, viewport, display options and
// the redraw request. The camera maths runs on the CPU in double precision, so every
// screen conversion works without a GL context; SetProjection/SetModelView load the
// same matrices into GL.
//
// GL holds what it is given as floats, whose step at a million is 1/16: a model far from
// the model's origin, given as it stands, is drawn and picked coarsely. So GL never sees
// model coordinates. Each shell's lists hold its points relative to an anchor of its own
// near them (ShellAnchor), the view is loaded relative to an origin near the gaze point
// (Origin), and the difference of the two goes to GL per placement, taken in double.
// Near the model's origin both are 0 and GL gets what it got before.
class ktScene {
  public:
    // Column-major 4x4, as glLoadMatrixd takes it.
    using Matrix = std::array<double, 16>;

    ktScene();
    ~ktScene();
    ktScene(const ktScene&) = delete;
    ktScene& operator=(const ktScene&) = delete;

    // Context
    int SetupPixelFormat(GlSurface* surface, int ignored = 0);
    int SetPlainMode(int plain);
    int GetPlainMode() const { return plainMode_; }
    int ReleaseContext();
    // Lets the model's display lists go; the next frame compiles them again. An Open reads
    // the new model while the old one is still shown, and a large model's lists hold as
    // much heap as the model itself: freed first, the read has that memory to itself.
    int ReleaseModelLists();
    int MakeCurrent(GlSurface* surface);
    int SwapBuffers();

    // Camera
    int SetViewport(int x, int y, int width, int height);
    int GetViewport(int& x, int& y, int& width, int& height) const;
    // The clipping distances in force are those set, or given by the last fit that moved
    // the eye, widened where the eye's distance needs it: whatever distance the camera is
    // given, everything from a tenth of it to twice it is in view, the gaze and what lies
    // about it. GetPerspective gives the distances in force.
    int SetPerspective(double fovy, double aspect, double zNear, double zFar);
    int GetPerspective(double& fovy, double& aspect, double& zNear, double& zFar) const;
    int SetGazePoint(const znVector& p);
    int GetGazePoint(znVector& p) const;
    int SetViewpoint(double ax, double ay, double az, double distance);
    int GetViewpoint(double& ax, double& ay, double& az, double& distance) const;
    int SetZoom(double z);
    int GetZoom(double& z) const;
    int ResetCamera();
    // Centres the camera on the box of the placed model and zooms so that its farthest
    // point lies at nine tenths of the half viewport; a model the zoom range cannot frame
    // from the current distance moves the eye instead. What it gives depends on the model,
    // the viewport and the camera's angles and distance alone: a second fit changes nothing.
    int FitView();
    // The distance a fit that moves the eye gives it for the placed model: eight times
    // half the diagonal of the model's box, from where a zoom near 1 frames it; 0 without
    // a model or a vertex.
    double ModelDistance() const;
    int GetEyePoint(znVector& p) const;
    int GetUpVector(znVector& v) const;

    // Colours and options
    int SetBackColor(double r, double g, double b, double a);
    int GetBackColor(double& r, double& g, double& b, double& a) const;
    int GetLineColor(double& r, double& g, double& b) const;
    int SetOption(int type, int value);
    int GetOption(int type) const;

    // Redraw protocol
    int RequestRedraw(int pending, int kind);
    int GetRedrawPending() const { return redrawPending_; }
    int GetRedrawKind() const { return redrawKind_; }

    // GL loading of the camera: SetModelView loads LocalModelViewMatrix.
    int SetProjection();
    int SetModelView();

    // Matrices the camera makes (the aspect comes from the viewport).
    Matrix ProjectionMatrix() const;
    Matrix ModelViewMatrix() const;
    // The place GL's coordinates are taken from: the gaze point on a grid of 16 times the
    // power of two above the eye's distance, so that it holds still while the view turns,
    // zooms a little or pans, and stays 0 while the gaze is within eight distances of the
    // origin. Anything the view shows then lies within a few distances of it, where a
    // float steps by under a millionth of the distance.
    znVector Origin() const;
    // ModelViewMatrix times the translation by Origin, composed in double: its translation
    // is small however far the gaze lies.
    Matrix LocalModelViewMatrix() const;
    // A model point as GL takes it under the loaded view: relative to the origin, in double.
    znVector ToLocal(const znVector& p) const { return p - Origin(); }
    // Where a shell's lists hold its points from: the centre of the box of its vertices on
    // a grid of 16 times the power of two above the box's largest side (one unit at the
    // least), so a shell within eight sides (or units) of the origin keeps 0, and a far one
    // is given as small numbers a float holds to a millionth of its size.
    static znVector ShellAnchor(const znShell* shell);

    // Locating: window pixels, x to the right, y downwards.
    int LocateOnPlane(const znVector& point, const znVector& normal, int x, int y, znVector& out) const;
    int LocateOnLine(const znVector& point, const znVector& dir, int x, int y, znVector& out) const;
    int Project(const znVector& q, int& x, int& y) const;
    int Unproject(int x, int y, znVector& out) const;
    int ScreenDeltaToModel(const znVector& offset, znVector& out) const;

    // Process-wide switch: face drawing uses polygon offset only while it is 1.
    static int polygonOffset;

    // ---- drawing ------------------------------------------------------------------------
    // Display bits of Render.
    static constexpr int kShade = 0x8;
    static constexpr int kWire = 0x10;
    static constexpr int kPoints = 0x20;

    int Render(int pending, int bits);
    int DrawFaces(int fill);
    int DrawEdges();
    int DrawVertices();
    int DrawSelection(const znArray<znElem*>* list);
    int DrawOverlays();
    int AddDrawable(ktSceneDrawable* drawable);
    int RemoveDrawable(ktSceneDrawable* drawable);
    int ClearDrawables();

    // The mesh a face is drawn with: points, a normal for each and index runs each ended by
    // -1. A face with holes is cut into triangles around them; any other takes its
    // surface's face mesh. Empty for a face without a surface; kernel errors pass. With
    // texture, a face that names a texture table entry also gets its texture coordinates
    // (a face with holes never does).
    static void FaceDisplayMesh(const znFace& face, znPolygon& out, int texture = 0);

    int GetMaterial(const znShell* shell, ktSceneMaterial& out) const;
    // The material a face is drawn with when the shell carries no "S$Material": the
    // material table entry the face's index names, else the shell's; 1 then, else 0 and
    // out unchanged.
    int GetTableMaterial(const znShell* shell, const znFace* face, ktSceneMaterial& out) const;
    int DefaultMaterial(ktSceneMaterial& out, int textured) const;
    int ApplyMaterial(const ktSceneMaterial& m) const;
    int DefaultLight(ktSceneLight& out) const;
    int GetLight(int index, ktSceneLight& out) const;
    int SetLight(unsigned int light, const ktSceneLight& record) const;
    int SetupLights() const;

    int GetTextureId(const znShell* shell) const;
    int AddTexture(int id, const std::string& file);
    // The folder of the file the model was opened from ("" for none): a relative url of
    // the model's texture table that neither the current folder nor the table's own base
    // location resolves is looked up there, where the file that named it lies.
    void SetDocumentFolder(std::string folder) {
        if (folder == documentFolder_) return;
        documentFolder_ = std::move(folder);
        // Pictures found or missed through the old folder are looked up again.
        ++textureChanges_;
    }
    int HasTexture(int id) const;
    // Binds a shell texture; the points drawn with it are relative to anchor.
    int BindTexture(int id, const znVector& anchor = znVector());
    int GetTextureImage(int id, int& width, int& height, std::vector<unsigned char>& pixels,
                        float& scale) const;
    int TextureCount() const { return static_cast<int>(textures_.size()); }
    // The picture of the texture table entry the face names, read on first use from its
    // file or its embedded bytes; null when the face names none or the picture cannot be
    // read here (only BMP can), and the face then shows its colour alone.
    ktSceneTexture* TableTexture(const znFace* face) const;
    // Table pictures are drawn with the texture option, and in plain mode, which locks the
    // option but shows what the model's tables say, colours and pictures alike.
    bool TablePictures() const { return options_[4] != 0 || plainMode_ != 0; }

    // The role value of the shell's pair record (0 without one) and its partner.
    static int GetPairShell(const znShell* shell, znShell** partner);
    // Where the shell is drawn: its placements; a rounded shell outside every group,
    // made from a placed polygon shell, is drawn where its polygon shell is.
    static std::vector<ktPlacement> DrawnPlacements(const znShell* shell);

    // Display lists compiled so far, how many of them in selection mode, and the shells
    // drawn into them; the lists of pieces of large shells compiled, and the faces meshed
    // for display: a test hook.
    struct ListCount {
        long compiled = 0;
        long inSelection = 0;
        long shells = 0;
        long pieces = 0;
        long meshed = 0;
    };
    static ListCount listCount;
    // Process-wide: a model of up to this many shells gives every shell lists of its own;
    // a larger one shares each list among a run of neighbouring shells (see DrawFamily).
    // Tests lower it to draw small models in runs, or raise it to draw a shell a list.
    static long loneShells;
    // Process-wide: a shell of more faces, edges or vertices than this in a family draws
    // them from lists of pieces (of a quarter of this many elements on average), so that an
    // edit compiles the pieces it touched. Tests lower it to cut small shells.
    static long pieceElements;

    // ---- picking --------------------------------------------------------------------------
    int SetPickMatrix(int x, int y, int width, int height);
    // A new list owned by the caller, nearest first, or null. An element drawn in several
    // placements is listed once, at its nearest; the placement hit is remembered for its
    // shell.
    znArray<znElem*>* Pick(int kind, int x, int y, int width, int height);
    // The placement the user acts on for the element's shell: the one the last pick that
    // hit the shell found, else the shell's first.
    ktPlacement ActivePlacement(const znElem* elem) const;

  private:
    // One run's compiled lists, one a family: the run of shells that begins with the shell
    // whose id keys them (most often that shell alone). A list whose key no longer matches
    // its run is compiled again.
    enum Family { kFaces = 0, kEdges = 1, kVertices = 2 };
    // A list of a piece of a large shell: a run of its ring from one element on. The
    // signature covers the elements, their order and what the shell's lists draw them with.
    struct Piece {
        std::uint64_t signature = 0;
        unsigned list = 0;
        long names = 0;
    };
    struct ShellLists {
        std::uint64_t key[3] = {0, 0, 0};
        unsigned list[3] = {0, 0, 0};  // GL names, 0 none
        long names[3] = {0, 0, 0};     // element names the list pushes
        bool blended = false;          // the faces go to the second pass
        znVector anchor[3];            // what each list's points are relative to
        std::vector<ktPlacement> placements;  // as of the last rebuild
        std::vector<Piece> pieces[3];  // a large shell's pieces, called by its list
    };

    // Covers everything the shell's lists draw; elements gets its faces, edges and
    // vertices counted.
    // Covers what the shell's lists draw its elements with, not the elements themselves:
    // the watch tells of those (ShellState).
    std::uint64_t ShellKey(const znShell* shell, std::uint64_t sceneKey) const;
    std::uint64_t SceneKey() const;
    void ReleaseLists();
    void ReleaseTextures();
    // Draws one family from the lists, compiling those of changed shells while its rebuild
    // flag is set; faces in two passes, the second blended when asked.
    void DrawFamily(Family family, bool blend);
    // Each draws the shell's points relative to anchor.
    long DrawShell(Family family, const znShell* shell, const znVector& anchor) const;
    long DrawShellFaces(const znShell* shell, const znVector& anchor) const;
    // What a shell's faces are drawn with, set up around them by Begin and End; a range of
    // count faces of the ring from first draws between (count -1: to the ring's end, else
    // the range ends under the shell's material).
    struct FaceSetup {
        const znShell* source = nullptr;
        bool rounded = false;
        bool hidden = false;
        bool faceMaterials = false;
        int texture = 0;
        ktSceneMaterial material;
    };
    FaceSetup ShellFaceSetup(const znShell* shell) const;
    void BeginShellFaces(const FaceSetup& setup, const znVector& anchor) const;
    void EndShellFaces(const FaceSetup& setup) const;
    long DrawFaceRange(const FaceSetup& setup, const znFace* first, long count, const znVector& anchor) const;
    // Cuts the shell's family into pieces and compiles those whose elements or whose way of
    // drawing them changed (the shell's key stands for the latter); false when GL gives no
    // list for one, the pieces then let go.
    bool CompilePieces(Family family, const znShell* shell, const znVector& anchor, ShellLists& lists,
                       std::uint64_t shellKey);
    // Draws what the shell's family draws around its elements and calls the pieces; the
    // names they push.
    long CallPieces(Family family, const znShell* shell, const znVector& anchor,
                    const std::vector<Piece>& pieces) const;
    static void ReleasePieces(std::vector<Piece>& pieces);
    // Sets the shell's line colour, halved for a rounded shell; true for a rounded one.
    bool ShellLineColour(const znShell* shell) const;
    long DrawShellEdges(const znShell* shell, const znVector& anchor) const;
    long DrawShellVertices(const znShell* shell, const znVector& anchor) const;
    int ShellPass(const znShell* shell) const;
    // The material of the shell as a whole: its "S$Material" or the model's default, or
    // without the former the table entry of its own index or of its first face's.
    void ShellMaterial(const znShell* source, ktSceneMaterial& out) const;
    void Blending(bool on) const;
    long NamesDrawn(int kind) const;
    // Draws once per placement, each under its matrix and, when named, with its index
    // pushed as a name; draw gives points relative to anchor, in the shell's coordinates,
    // and the matrix takes them from there to the origin's.
    void DrawPlaced(const std::vector<ktPlacement>& placements, bool named, const znVector& anchor,
                    const std::function<void()>& draw) const;
    // Draws once per placement of the element's shell; draw gets the anchor its points are
    // to be given relative to: the origin in the shell's coordinates.
    void DrawPlacedElement(const znElem* elem, const std::function<void(const znVector&)>& draw) const;
    // The shell and placement index of the nearest hit of each shell in the list.
    void RememberPlacements(const std::vector<std::pair<znElem*, unsigned>>& hits);
    znArray<znElem*>* PickOnce(int kind, int x, int y, int width, int height, std::vector<unsigned>& buffer,
                               int& hits);

    // Window point (GL convention, y up, depth in [0, 1]) to model space: unprojected
    // relative to the origin, which is then added back in double.
    bool UnprojectGl(double wx, double wy, double wz, znVector& out) const;
    double Aspect() const;
    // The near and far clipping distances in force at the eye's distance.
    std::pair<double, double> Depth() const;
    // The projection at the given zoom.
    Matrix Projection(double zoom) const;

    static constexpr double kDefaultDistance = 10.0;
    // The nearest and the farthest reach of the depth in force, in eye distances: the
    // default planes stand as they are from 1 to 50.
    static constexpr double kNearestInView = 0.1;
    static constexpr double kFarthestInView = 2.0;

    GlSurface* surface_ = nullptr;
    bool hasContext_ = false;
    int plainMode_ = 0;
    int redrawPending_ = 0;
    int redrawKind_ = 0;
    int options_[6] = {0, 0, 1, 1, 0, 0};
    double backColor_[4] = {1.0, 1.0, 1.0, 0.0};
    double lineColor_[3] = {0.5, 0.0, 1.0};
    std::array<int, 4> viewport_ = {0, 0, 100, 100};
    std::array<double, 4> perspective_ = {15.0, 1.0, 0.1, 100.0};
    znVector gaze_;
    double angles_[3] = {-30.0, 0.0, 0.0};
    double distance_ = kDefaultDistance;
    double zoom_ = 1.0;
    int lists_[4] = {-1, -1, -1, -1};
    int rebuild_[3] = {1, 1, 1};
    // The shells' keys as one frame found them. A frame's families share them: each key
    // walks every element of its shell, and on a model of a few hundred thousand faces
    // that walk, made once per family, cost a tenth of the paint after an Open.
    //
    // The runs too: shells next to each other in the model that draw under the same
    // placement, anchor and pass, compiled into one list a family. Mesa keeps each list of
    // fewer than a block of commands (a few dozen elements) in one store shared by all such
    // lists, and its search for room there passes over the small lists made before: a list
    // for each page of a book of 40,000 made its first frame quadratic (9 to 13 s). A run
    // is one list, and there are about loneShells to twice as many runs however many
    // shells there are.
    struct Run {
        std::size_t begin = 0, end = 0;  // shells [begin, end) of the frame
        std::uint64_t key = 0;
        long elements = 0;
        int pass = 1;
        znVector anchor;
        std::vector<ktPlacement> placements;
    };
    struct FrameKeys {
        bool open = false;  // a frame is being drawn
        bool filled = false;
        std::uint64_t sceneKey = 0;
        std::vector<const znShell*> shells;
        std::vector<Run> runs;
    };
    // The shells' runs, each with its key, its anchor, its pass and its placements.
    std::vector<Run> ShellRuns(const std::vector<const znShell*>& shells, std::uint64_t sceneKey);

    // ---- what changed since the last frame ----------------------------------------------
    // A face's display as its mesh gave it, kept until the watch tells of a change to the
    // face or to a face that shares a vertex with it (whose normals its own take in).
    struct FaceDisplay {
        int id = 0;
        bool textured = false;  // meshed with texture coordinates asked for
        bool coords = false;    // and it has some
        bool drawable = false;  // its boundary carries a patch and the mesh was made
        // Per polygon its corner count and which of normal (1) and texture coordinates (2)
        // its corners give (4: each corner says), then per corner those and its point.
        std::vector<double> calls;
        // The ids of its vertices: when the face goes, the faces round them change.
        std::vector<int> corners;
    };
    const FaceDisplay* DisplayOf(const znFace* face, bool textured) const;
    // What the scene keeps of a shell between frames: the version changes with every change
    // the watch tells of; the rest holds for that version.
    struct ShellState {
        std::uint64_t version = 0;
        std::uint64_t whole = 0;  // the version of the last change of the whole shell
        bool known = false;
        long count[3] = {0, 0, 0};  // faces, edges and vertices
        znVector anchor;
        std::uint64_t crease = 0;  // what the faces' normals were smoothed by
    };
    ShellState& StateOf(const znShell* shell);
    // Turns the watch's notes into the faces to mesh again and the edges and vertices to
    // compile again, and new versions of their shells; everything when the notes cannot
    // tell (another model, a watch not in place, too many changes).
    void TakeChanges();
    void ForgetDisplays();
    std::unique_ptr<ktSceneChanges> changes_;
    const znModel* changesModel_ = nullptr;
    bool forget_ = true;
    // Keyed by the face as an element: a note of a face that has gone holds only its
    // address, which may be looked up but never cast to a face.
    mutable std::unordered_map<const znElem*, FaceDisplay> faceDisplays_;
    std::unordered_map<const znShell*, ShellState> shellStates_;
    std::uint64_t versions_ = 0;
    // Edges and vertices whose pieces compile again, until their family is drawn.
    std::unordered_set<const znElem*> dirty_[3];
    FrameKeys frameKeys_;
    std::map<int, ShellLists> shellLists_;  // by the id of the run's first shell
    std::vector<int> order_[3];              // those ids in the order last drawn
    std::vector<ktSceneTexture> textures_;
    // The pictures of texture table entries by table index, each beside the source it was
    // read from, so a changed entry is read again; id -1 marks one that could not be read.
    struct TableTextureSlot {
        std::string source;
        ktSceneTexture entry;
    };
    mutable std::vector<TableTextureSlot> tableTextures_;
    std::string documentFolder_;
    int textureTile_ = 64;
    int textureChanges_ = 0;  // lists bind texture names: a new texture compiles them again
    std::vector<ktSceneDrawable*> drawables_;
    std::map<int, unsigned> pickedPlacement_;  // by shell id, of the model below
    const znModel* pickedModel_ = nullptr;
    // The clipping distances in force before a fit moved the eye, given back by a reset.
    bool depthMoved_ = false;
    double depthBefore_[2] = {0.0, 0.0};
};

// ---- overlays ----------------------------------------------------------------------------

class ktSceneDrawable {
  public:
    explicit ktSceneDrawable(ktScene* scene) : scene_(scene) {}
    virtual ~ktSceneDrawable() = default;
    ktSceneDrawable(const ktSceneDrawable&) = delete;
    ktSceneDrawable& operator=(const ktSceneDrawable&) = delete;
    // 1 after drawing, 0 without a scene.
    virtual int Draw() = 0;

  protected:
    ktScene* scene_;
};

// The ground grid in the XY plane, in the inverse of the background colour.
class ktGridDrawable : public ktSceneDrawable {
  public:
    using ktSceneDrawable::ktSceneDrawable;
    int Draw() override;
};

// The model axes at the origin and the arrows of the temporary frame, 50 pixels long.
class ktAxesDrawable : public ktSceneDrawable {
  public:
    using ktSceneDrawable::ktSceneDrawable;
    int Draw() override;
    // The arrow's line segments (pairs of points) from origin o along v.
    static std::vector<znVector> Arrow(const znVector& o, const znVector& v, double length,
                                       double headRatio);
};

// A 3 x 3 block of lit spheres around the origin in a material of its own, under five
// lights of its own and an optional texture: a preview of a material being edited. The
// drawable owns its GL texture; the context that made it must be current when the
// texture changes and when the drawable is deleted.
class ktMaterialPreviewDrawable : public ktSceneDrawable {
  public:
    explicit ktMaterialPreviewDrawable(ktScene* scene);
    ~ktMaterialPreviewDrawable() override;
    int Draw() override;
    // A BMP file's image becomes the texture, null removes it; 1, or 0 when the file gives
    // no image GL can hold, the drawable unchanged.
    int SetTexture(const char* file);
    // Takes the colours, shininess, transparency and the first further value.
    int SetMaterial(const ktSceneMaterial& m);
    // 1 for index 0 to 4, else 0. Light 0 is the GL headlight: only its switch is taken.
    int SetLight(int index, const ktSceneLight& light);

    const ktSceneMaterial& Material() const { return material_; }
    const ktSceneMaterial& TexturedMaterial() const { return texturedMaterial_; }
    // Index 0 to 4.
    const ktSceneLight& Light(int index) const { return lights_[index]; }
    unsigned TextureName() const { return texture_; }
    float TextureScale() const { return textureScale_; }

  private:
    ktSceneMaterial material_;
    ktSceneMaterial texturedMaterial_;
    ktSceneLight lights_[5];
    unsigned texture_ = 0;  // GL name, 0 none
    float textureScale_ = 0.0f;
    // Texels per model unit: 128 of them over this many units.
    double textureDivisor_ = 3.5;
};

// A glyph for each enabled light 1 to 4 of the current model: parallel rays through the
// origin along a directional light, a cone from the light for any other.
class ktLightGlyphDrawable : public ktSceneDrawable {
  public:
    using ktSceneDrawable::ktSceneDrawable;
    int Draw() override;

    struct Vertex {
        znVector point;
        double colour[3];
    };
    // The glyph's line segments (pairs of vertices), size model units across; none for a
    // light without a direction to show.
    static std::vector<Vertex> Glyph(const ktSceneLight& light, double size);
};
