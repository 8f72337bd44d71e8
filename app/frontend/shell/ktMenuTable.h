// The menu bar and the accelerator table as one table: the frame builds its menus from it,
// and the view's handlers are registered by the same ids.
#pragma once

#include <array>
#include <span>

namespace platform {
class CommandRegistry;
}
class CQortexView;

// Command ids of the menus and bars.
namespace ktCmd {
inline constexpr int FileNew = 57600;
inline constexpr int FileOpen = 57601;
inline constexpr int FileSave = 57603;
inline constexpr int FileSaveAs = 57604;
inline constexpr int FileMru1 = 57616;
inline constexpr int AppExit = 57665;
inline constexpr int EditUndo = 57643;
inline constexpr int EditRedo = 57644;
inline constexpr int EditCut = 57635;
inline constexpr int EditCopy = 57634;
inline constexpr int EditPaste = 57637;
inline constexpr int EditClear = 57632;
inline constexpr int SelectAll = 32785;
inline constexpr int SelectShell = 32779;
inline constexpr int SelectFace = 32780;
inline constexpr int SelectEdge = 32781;
inline constexpr int SelectVertex = 32782;
inline constexpr int Wireframe = 32775;
inline constexpr int Shading = 32776;
inline constexpr int HiddenLine = 32827;
inline constexpr int SmoothShading = 32840;
inline constexpr int DisplaySettings = 32807;
inline constexpr int CameraMove = 32773;
inline constexpr int CameraRotate = 32771;
inline constexpr int CameraZoom = 32772;
inline constexpr int CameraFit = 32774;
inline constexpr int CameraReset = 32802;
inline constexpr int ViewpointSettings = 32808;
inline constexpr int ViewToolBar = 59392;
inline constexpr int ViewOperationBar = 32800;
inline constexpr int ViewStatusBar = 59393;
inline constexpr int ToolMove = 32815;
inline constexpr int ToolRotate = 32817;
inline constexpr int ToolZoom = 32816;
inline constexpr int ToolLiftFace = 32818;
inline constexpr int Primitive = 32809;
inline constexpr int RoundNone = 32837;
inline constexpr int RoundSlight = 32838;
inline constexpr int RoundFull = 32839;
inline constexpr int RoundShell = 32813;
inline constexpr int UnroundShell = 32814;
inline constexpr int DivideCentreVertex = 32810;
inline constexpr int DivideCentreMidpoint = 32811;
inline constexpr int DivideOffset = 32812;
inline constexpr int DivideEdge = 32825;
inline constexpr int ConnectVertices = 32823;
inline constexpr int DeleteEdgeOrVertex = 32828;
inline constexpr int Corner = 32824;
inline constexpr int ScaleOptimisation = 32844;
inline constexpr int EdgeCollapse = 32841;
inline constexpr int Reduction = 32842;
inline constexpr int SetPrecision = 32843;
inline constexpr int CharacterInput = 32847;
inline constexpr int Remodel = 32846;
inline constexpr int Quadrilateral = 32848;
inline constexpr int QuadrilateralBoundary = 32849;
inline constexpr int ConnectedEdge = 32857;
inline constexpr int CreateFrame = 32826;
inline constexpr int DeleteFrame = 32833;
inline constexpr int AlignShell = 32819;
inline constexpr int SeparateShell = 32850;
inline constexpr int OperationHelp = 32835;
inline constexpr int AppAbout = 57664;
inline constexpr int TabletPoints = 32851;
inline constexpr int TabletDivLine = 32854;
inline constexpr int TabletDirectDiv = 32858;
inline constexpr int TabletDivLineMed = 32859;
inline constexpr int TabletDirectDivMed = 32860;
inline constexpr int TabletPolyLine = 32856;
inline constexpr int TabletRectArea = 32862;
inline constexpr int TabletUndo = 32852;
inline constexpr int TabletClear = 32853;
inline constexpr int TabletDisplay = 32855;
inline constexpr int TabletSelectRect = 32861;
inline constexpr int LeftClick = 32863;
inline constexpr int EdgesSave = 32864;
inline constexpr int EdgesLoad = 32865;
inline constexpr int EdgesKeep = 32866;
inline constexpr int EdgesRecall = 32867;
}  // namespace ktCmd

// One item of the menu bar. A row of id 0 is a separator. Keys are in the portable text
// form of key sequences ("Ctrl+Z"); the first is the one the menu shows.
struct ktMenuRow {
    const char* popup;
    // The sub-popup of the popup that holds the item; null when it sits in the popup.
    const char* subPopup;
    int id;
    const char* label;
    std::array<const char*, 2> keys;
    bool checkable;
};

// Every item, popup by popup in menu-bar order, each popup's items in order.
std::span<const ktMenuRow> ktMenuRows();

// The handlers and update rules of the view's rows; each handler runs watched by the view
// (CQortexView::RunWatched). Rows whose handlers are not built yet are registered
// disabled.
void ktRegisterViewCommands(platform::CommandRegistry& registry, CQortexView& view);
