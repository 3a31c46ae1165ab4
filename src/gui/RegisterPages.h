// The register pages of the standard device and of the Plus variants; the sheet adds the pair
// that fits. Their register controls come in their own files; until then they hold no state.
#pragma once

#include "gui/RegisterPage.h"

namespace lk {

class CKelPage02 : public CRegisterPage {
    Q_OBJECT
public:
    explicit CKelPage02(QWidget* parent) : CRegisterPage(QStringLiteral("Reg 1"), parent) {}
    void ResetRegisters() override {}
    void WriteAllRegisters() override {}
};

class CKelPage03 : public CRegisterPage {
    Q_OBJECT
public:
    explicit CKelPage03(QWidget* parent) : CRegisterPage(QStringLiteral("Reg 2"), parent) {}
    void ResetRegisters() override {}
    void WriteAllRegisters() override {}
};

class CKelPage02Plus : public CRegisterPage {
    Q_OBJECT
public:
    explicit CKelPage02Plus(QWidget* parent) : CRegisterPage(QStringLiteral("Reg 1"), parent) {}
    void ResetRegisters() override {}
    void WriteAllRegisters() override {}
};

class CKelPage03Plus : public CRegisterPage {
    Q_OBJECT
public:
    explicit CKelPage03Plus(QWidget* parent) : CRegisterPage(QStringLiteral("Reg 2"), parent) {}
    void ResetRegisters() override {}
    void WriteAllRegisters() override {}
};

} // namespace lk
