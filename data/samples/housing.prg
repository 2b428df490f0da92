; Housing HOUSING-H3, revision A: a part program for the simulated measuring host.
; Ten bores held by location groups (X, Y and diameter) on three faces, with the flatness of
; the front face; the operator turns the housing between the faces. All faces are on the
; slides of one show, so the live display stays on it for the whole run.
BLOCK PartProgram
	PARTNAME=HOUSING-H3
	REVISION=A
	SERIAL=0001
	SEED=11
	BLOCK Comment
		KIND=1
		LINE=Front face
	END
	BLOCK Dimension
		TYPE=1000
		ID=LOC1
	END
	BLOCK Dimension
		TYPE=1002
		AXIS=X
		NOMINAL=30
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=-0.0131
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1003
		AXIS=Y
		NOMINAL=25
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=0.0022
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1005
		AXIS=D
		NOMINAL=10
		PLUSTOL=0.02
		MINUSTOL=0.02
		BIAS=-0.0026
		SIGMA=0.005
	END
	BLOCK Dimension
		TYPE=1001
	END
	BLOCK Dimension
		TYPE=1000
		ID=LOC2
	END
	BLOCK Dimension
		TYPE=1002
		AXIS=X
		NOMINAL=90
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=0.0052
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1003
		AXIS=Y
		NOMINAL=25
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=0.0063
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1005
		AXIS=D
		NOMINAL=10
		PLUSTOL=0.02
		MINUSTOL=0.02
		BIAS=-0.0087
		SIGMA=0.005
	END
	BLOCK Dimension
		TYPE=1001
	END
	BLOCK Dimension
		TYPE=1000
		ID=LOC3
	END
	BLOCK Dimension
		TYPE=1002
		AXIS=X
		NOMINAL=30
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=-0.0243
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1003
		AXIS=Y
		NOMINAL=75
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=0.0169
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1005
		AXIS=D
		NOMINAL=10
		PLUSTOL=0.02
		MINUSTOL=0.02
		BIAS=-0.0048
		SIGMA=0.005
	END
	BLOCK Dimension
		TYPE=1001
	END
	BLOCK Dimension
		TYPE=1000
		ID=LOC4
	END
	BLOCK Dimension
		TYPE=1002
		AXIS=X
		NOMINAL=90
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=-0.0133
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1003
		AXIS=Y
		NOMINAL=75
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=0.0248
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1005
		AXIS=D
		NOMINAL=10
		PLUSTOL=0.02
		MINUSTOL=0.02
		BIAS=-0.0006
		SIGMA=0.005
	END
	BLOCK Dimension
		TYPE=1001
	END
	BLOCK Dimension
		TYPE=1000
		ID=LOC5
	END
	BLOCK Dimension
		TYPE=1002
		AXIS=X
		NOMINAL=60
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=0.0168
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1003
		AXIS=Y
		NOMINAL=50
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=-0.0012
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1005
		AXIS=D
		NOMINAL=32
		PLUSTOL=0.02
		MINUSTOL=0.02
		BIAS=0.0028
		SIGMA=0.005
	END
	BLOCK Dimension
		TYPE=1001
	END
	BLOCK Dimension
		TYPE=1102
		ID=FLAT1
		AXIS=M
		NOMINAL=0
		PLUSTOL=0.03
		MINUSTOL=0
		BIAS=0.012
		SIGMA=0.005
	END
	BLOCK Prompt
		TEXT=Turn the housing to show its top face and press Continue.
	END
	BLOCK Comment
		KIND=1
		LINE=Top face
	END
	BLOCK Dimension
		TYPE=1000
		ID=LOC6
	END
	BLOCK Dimension
		TYPE=1002
		AXIS=X
		NOMINAL=20
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=-0.0175
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1003
		AXIS=Y
		NOMINAL=20
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=0.0067
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1005
		AXIS=D
		NOMINAL=8
		PLUSTOL=0.02
		MINUSTOL=0.02
		BIAS=0.0074
		SIGMA=0.005
	END
	BLOCK Dimension
		TYPE=1001
	END
	BLOCK Dimension
		TYPE=1000
		ID=LOC7
	END
	BLOCK Dimension
		TYPE=1002
		AXIS=X
		NOMINAL=100
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=0.0012
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1003
		AXIS=Y
		NOMINAL=20
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=0.0121
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1005
		AXIS=D
		NOMINAL=8
		PLUSTOL=0.02
		MINUSTOL=0.02
		BIAS=0.0034
		SIGMA=0.005
	END
	BLOCK Dimension
		TYPE=1001
	END
	BLOCK Dimension
		TYPE=1000
		ID=LOC8
	END
	BLOCK Dimension
		TYPE=1002
		AXIS=X
		NOMINAL=60
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=-0.0218
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1003
		AXIS=Y
		NOMINAL=40
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=0.0129
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1005
		AXIS=D
		NOMINAL=14
		PLUSTOL=0.02
		MINUSTOL=0.02
		BIAS=0.0018
		SIGMA=0.005
	END
	BLOCK Dimension
		TYPE=1001
	END
	BLOCK Prompt
		TEXT=Turn the housing to show its side face and press Continue.
	END
	BLOCK Comment
		KIND=1
		LINE=Side face
	END
	BLOCK Dimension
		TYPE=1000
		ID=LOC9
	END
	BLOCK Dimension
		TYPE=1002
		AXIS=X
		NOMINAL=25
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=-0.0099
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1003
		AXIS=Y
		NOMINAL=30
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=-0.0234
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1005
		AXIS=D
		NOMINAL=12
		PLUSTOL=0.02
		MINUSTOL=0.02
		BIAS=0.0073
		SIGMA=0.005
	END
	BLOCK Dimension
		TYPE=1001
	END
	BLOCK Dimension
		TYPE=1000
		ID=LOC10
	END
	BLOCK Dimension
		TYPE=1002
		AXIS=X
		NOMINAL=75
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=-0.0014
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1003
		AXIS=Y
		NOMINAL=30
		PLUSTOL=0.05
		MINUSTOL=0.05
		BIAS=0.0109
		SIGMA=0.012
	END
	BLOCK Dimension
		TYPE=1005
		AXIS=D
		NOMINAL=12
		PLUSTOL=0.02
		MINUSTOL=0.02
		BIAS=0.0076
		SIGMA=0.005
	END
	BLOCK Dimension
		TYPE=1001
	END
END
