// The recorders of the surface, curve and point records.
#include "znHistory.h"

#include "znOpGeom.h"

void znHistory::AddMsf(int surfaceId, int dataId, const znSurface* surface) {
    Record<znOpMsf>(surfaceId, dataId, surface);
}

void znHistory::AddKsf(int surfaceId, int dataId, const znSurface* surface) {
    Record<znOpKsf>(surfaceId, dataId, surface);
}

void znHistory::AddMcv(int curveId, int dataId, const znCurve* curve) {
    Record<znOpMcv>(curveId, dataId, curve);
}

void znHistory::AddKcv(int curveId, int dataId, const znCurve* curve) {
    Record<znOpKcv>(curveId, dataId, curve);
}

void znHistory::AddMpt(int pointId, int dataId, const znPoint* point) {
    Record<znOpMpt>(pointId, dataId, point);
}

void znHistory::AddKpt(int pointId, int dataId, const znPoint* point) {
    Record<znOpKpt>(pointId, dataId, point);
}

void znHistory::AddCsf(int source, int connected, int reversed) {
    Record<znOpCsf>(source, connected, reversed);
}

void znHistory::AddUsf(int source, int connected, int reversed) {
    Record<znOpUsf>(source, connected, reversed);
}

void znHistory::AddCcv(int source, int connected, int reversed) {
    Record<znOpCcv>(source, connected, reversed);
}

void znHistory::AddUcv(int source, int connected, int reversed) {
    Record<znOpUcv>(source, connected, reversed);
}

void znHistory::AddCpt(int source, int connected) {
    Record<znOpCpt>(source, connected);
}

void znHistory::AddUpt(int source, int connected) {
    Record<znOpUpt>(source, connected);
}

void znHistory::AddTsf3(int face, int surface) {
    Record<znOpTsf3>(face, surface);
}

void znHistory::AddDsf3(int face, int surface) {
    Record<znOpDsf3>(face, surface);
}

void znHistory::AddTcv3(int edge, int curve) {
    Record<znOpTcv3>(edge, curve);
}

void znHistory::AddDcv3(int edge, int curve) {
    Record<znOpDcv3>(edge, curve);
}

void znHistory::AddTpt3(int vertex, int point) {
    Record<znOpTpt3>(vertex, point);
}

void znHistory::AddDpt3(int vertex, int point) {
    Record<znOpDpt3>(vertex, point);
}
