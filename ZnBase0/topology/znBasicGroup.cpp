// The group operations of the raw topology and Euler interfaces that a module does not
// provide: each refuses with znErrNoModule, so that callers can probe for them.
#include "znBasic.h"
#include "znError.h"
#include "znEuler.h"

namespace {

[[noreturn]] void NoBasic(int line) {
    throw znErrNoModule("znBasic", line);
}
[[noreturn]] void NoEuler(int line) {
    throw znErrNoModule("znEuler", line);
}

}  // namespace

znGroup* znBasic::Gengrp(znModel*) {
    NoBasic(170);
}
void znBasic::Delgrp(znGroup*) {
    NoBasic(171);
}
void znBasic::Addgrp(znGroup*, znGroup*) {
    NoBasic(172);
}
void znBasic::Relgrp(znGroup*, znGroup*) {
    NoBasic(173);
}
void znBasic::Addshl(znGroup*, znShell*) {
    NoBasic(174);
}
void znBasic::Relshl(znGroup*, znShell*) {
    NoBasic(175);
}
void znBasic::Trsgrp(znGroup*, const znMatrix&) {
    NoBasic(176);
}

znGroup* znEuler::MakeGroup() {
    NoEuler(139);
}
void znEuler::KillGroup(znGroup*) {
    NoEuler(140);
}
void znEuler::AddGroup(znGroup*, znGroup*) {
    NoEuler(141);
}
void znEuler::ReleaseGroup(znGroup*, znGroup*) {
    NoEuler(142);
}
void znEuler::AddShellToGroup(znGroup*, znShell*) {
    NoEuler(143);
}
void znEuler::ReleaseShellFromGroup(znGroup*, znShell*) {
    NoEuler(144);
}
void znEuler::TransformGroup(znGroup*, const znMatrix&) {
    NoEuler(145);
}
