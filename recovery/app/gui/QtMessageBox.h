#pragma once
// Shows the platform's message boxes as Qt message boxes.
void InstallQtMessageBox();
