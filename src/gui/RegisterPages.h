// The register pages of the standard device and of the Plus variants; the sheet adds the pair
// that fits. Each is register page 1 or 2 in its form; the forms differ only in their tables.
#pragma once

#include "gui/RegisterPage1.h"
#include "gui/RegisterPage2.h"

namespace lk {

class CKelPage02 : public CRegisterPage1 {
    Q_OBJECT
public:
    explicit CKelPage02(QWidget* parent) : CRegisterPage1(device::PageForm::Standard, parent) {}
};

class CKelPage03 : public CRegisterPage2 {
    Q_OBJECT
public:
    explicit CKelPage03(QWidget* parent) : CRegisterPage2(device::PageForm::Standard, parent) {}
};

class CKelPage02Plus : public CRegisterPage1 {
    Q_OBJECT
public:
    explicit CKelPage02Plus(QWidget* parent) : CRegisterPage1(device::PageForm::Plus, parent) {}
};

class CKelPage03Plus : public CRegisterPage2 {
    Q_OBJECT
public:
    explicit CKelPage03Plus(QWidget* parent) : CRegisterPage2(device::PageForm::Plus, parent) {}
};

} // namespace lk
