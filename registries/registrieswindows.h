#pragma once

// Registers the registry editors with the window registry: office data, divisions, categories,
// fixed costs, VAT codes, payment terms, employees, service items and the value-list editors.
// The application calls it before the login window opens.
void registerRegistriesWindows();
