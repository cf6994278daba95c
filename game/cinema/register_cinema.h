// Registers the cinema tools' component, record and asset types.
#pragma once

void RegisterCinemaTypes();
