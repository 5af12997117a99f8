#pragma once

// Registers the supervisor's windows on activities: reassignment and verification. Both open
// only for a supervisor. Called by registerAgendaWindows().
void registerVerificaWindows();
